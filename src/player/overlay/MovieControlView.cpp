#include "player/overlay/MovieControlView.h"

#include "foundation/NSStringQS.h"
#include "foundation/QSGroupUserDefaults.h"
#include "platform/SettingsStore.h"
#include "player/BaseMovieAdaptor.h"
#include "player/BaseMovieVCHelper.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

QS_DEFINE_LOGGING(MovieControlView, 7)

namespace {
QString localized(const char *text)
{
    return QCoreApplication::translate("MovieControlView", text);
}

QString secondsText(double seconds)
{
    return std::isfinite(seconds) && seconds >= 0 ? NSStringQS::timeStringFromSecs(qint64(seconds))
                                                  : QStringLiteral("--:--");
}
} // namespace

MovieControlView::MovieControlView(QWidget *parent, BaseMovieAdaptor *adaptor)
    : QWidget(parent)
    , adaptor_(adaptor)
    , message_(new QLabel(this))
    , time_(new QLabel(this))
    , playButton_(new QPushButton(localized("Pause"), this))
    , doneButton_(new QPushButton(localized("Done"), this))
{
    if (adaptor)
        adaptor->setParent(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    message_->setAlignment(Qt::AlignCenter);
    message_->setStyleSheet(QStringLiteral("color: white; background-color: rgba(0,0,0,160); padding: 8px;"));
    message_->hide();
    time_->setStyleSheet(QStringLiteral("color: white;"));
    auto *bar = new QHBoxLayout();
    bar->addWidget(doneButton_);
    bar->addWidget(playButton_);
    bar->addStretch(1);
    bar->addWidget(time_);
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(message_, 0, Qt::AlignCenter);
    column->addStretch(1);
    column->addLayout(bar);
    connect(playButton_, &QPushButton::clicked, this, &MovieControlView::togglePlay);
    connect(doneButton_, &QPushButton::clicked, this, [this] {
        if (adaptor_)
            adaptor_->done();
    });
}

MovieControlView::~MovieControlView()
{
    Scheduler::current().cancel(refreshTask_);
    Scheduler::current().cancel(messageTask_);
}

BaseMovieAdaptor *MovieControlView::movieAdaptor() const
{
    return adaptor_;
}

void MovieControlView::viewControllerWillAppear()
{
    if (refreshTask_ == 0)
        refreshTask_ = Scheduler::current().scheduleRepeating(RefreshIntervalMs, [this] { refresh(); }, this);
    refresh();
}

void MovieControlView::viewControllerWillDisappear()
{
    Scheduler::current().cancel(refreshTask_);
    refreshTask_ = 0;
}

void MovieControlView::refresh()
{
    if (!adaptor_)
        return;
    const double position = adaptor_->currentPlaybackTime();
    const double length = adaptor_->duration();
    time_->setText(secondsText(position) + QStringLiteral(" / ") + secondsText(length));
    const bool playing = adaptor_->isPlaying();
    playButton_->setText(playing ? localized("Pause") : localized("Play"));
    if (SettingsStore *group = QSGroupUserDefaults::standardUserDefaults())
        group->setBool(playing, BaseMovieVCHelper::CurrentMovieIsPlayingKey);
}

void MovieControlView::showMessage(const QString &message)
{
    message_->setText(message);
    message_->show();
    Scheduler::current().cancel(messageTask_);
    messageTask_ = Scheduler::current().schedule(MessageDurationMs, [this] {
        messageTask_ = 0;
        message_->hide();
    }, this);
}

QString MovieControlView::message() const
{
    return message_->text();
}

bool MovieControlView::isMessageVisible() const
{
    return !message_->isHidden();
}

QString MovieControlView::timeText() const
{
    return time_->text();
}

void MovieControlView::togglePlay()
{
    if (!adaptor_)
        return;
    if (adaptor_->isPlaying())
        adaptor_->pause();
    else
        adaptor_->play();
    refresh();
}

void MovieControlView::keyPressEvent(QKeyEvent *event)
{
    if (!adaptor_) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        togglePlay();
        break;
    case Qt::Key_Escape:
        adaptor_->done();
        break;
    case Qt::Key_Right:
        showMessage(adaptor_->smartSeekForwards(true));
        break;
    case Qt::Key_Left:
        showMessage(adaptor_->smartSeekForwards(false));
        break;
    default:
        QWidget::keyPressEvent(event);
        break;
    }
}
