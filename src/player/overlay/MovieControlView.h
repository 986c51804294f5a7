#pragma once

#include "platform/Logger.h"
#include "platform/Scheduler.h"

#include <QPointer>
#include <QWidget>

class BaseMovieAdaptor;
class QLabel;
class QPushButton;

// The control overlay over the picture. It owns the screen's adaptor and, while the player is
// shown, refreshes itself every 0.5 s from it (the engines rely on that regular position query,
// see the libvlc adaptor's resume), writes whether the movie is playing for the companion
// extension, shows short messages and offers play/pause and Done. Main thread only.
class MovieControlView final : public QWidget
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static constexpr qint64 RefreshIntervalMs = 500;
    static constexpr qint64 MessageDurationMs = 2000;

    // Takes ownership of the adaptor.
    MovieControlView(QWidget *parent, BaseMovieAdaptor *adaptor);
    ~MovieControlView() override;

    BaseMovieAdaptor *movieAdaptor() const;
    bool canGoFaster() const { return canGoFaster_; }
    void setCanGoFaster(bool canGoFaster) { canGoFaster_ = canGoFaster; }

    // The refresh runs from will-appear to will-disappear of the player screen.
    void viewControllerWillAppear();
    void viewControllerWillDisappear();
    bool isRefreshing() const { return refreshTask_ != 0; }
    void refresh();

    // Shows the text over the picture for a moment.
    void showMessage(const QString &message);
    QString message() const;
    bool isMessageVisible() const;
    // The time text shown: "position / length".
    QString timeText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void togglePlay();

    QPointer<BaseMovieAdaptor> adaptor_;
    bool canGoFaster_ = false;
    Scheduler::TaskId refreshTask_ = 0;
    Scheduler::TaskId messageTask_ = 0;
    QLabel *message_;
    QLabel *time_;
    QPushButton *playButton_;
    QPushButton *doneButton_;
};
