#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include "platform/Scheduler.h"

#include <QPointer>
#include <functional>

class Label;

// A banner sliding down over the top of the key window for a few seconds (a notification that
// arrives while the application is in front). A tap runs its closure and takes it away; a newer
// banner replaces one still up. Its time runs on the Scheduler.
class InAppBanner : public View
{
    Q_OBJECT
public:
    static constexpr double defaultSeconds = 5.0;

    // Null when there is no window to show it over.
    static InAppBanner *showBanner(const QString &title, const QString &message, const Image &icon = {},
                                   double seconds = defaultSeconds, std::function<void()> tapBlock = {});
    // The banner up now; null when none.
    static InAppBanner *current();

    InAppBanner(const QString &title, const QString &message, const Image &icon, QWidget *window);
    ~InAppBanner() override;

    void setTapBlock(std::function<void()> block) { tap_ = std::move(block); }
    void showFor(double seconds);
    // Slides away, then deletes itself.
    void dismiss(bool animated);

    Label *titleLabel() const { return title_; }
    Label *messageLabel() const { return message_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRect shownFrame() const;

    QPointer<QWidget> window_;
    Label *title_;
    Label *message_;
    std::function<void()> tap_;
    Scheduler::TaskId hideTask_ = 0;
    quint64 slide_ = 0;
    bool leaving_ = false;
};
