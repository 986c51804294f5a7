#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

// Calls back once after a window's next frame (the first, for a window just shown): at the first
// paint from now on delivered to the window or to anything inside it, queued, so that the frame is
// finished and on screen first. Deleting the watch
// cancels the call; the callback may delete it later (deleteLater()). Needs no widgets: paints only
// go to widgets, whose parents lead to their window. Main thread only.
class FirstFrameWatch final : public QObject
{
public:
    FirstFrameWatch(QObject *window, std::function<void()> afterFrame, QObject *parent = nullptr);
    ~FirstFrameWatch() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isInWindow(QObject *object) const;

    QPointer<QObject> window_;
    std::function<void()> afterFrame_;
    bool watching_ = true;
};
