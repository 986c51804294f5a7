/*
 * Supplies the parts of a movie adaptor that do not depend on the engine: relative skips, stepped
 * "smart" seeking, the external-output test, the end of play and the answer to a stop request.
 * skip and smart seek work only through the virtual currentPlaybackTime and
 * setCurrentPlaybackTime, which the engine adaptors override. The smart-seek state, the last step
 * and the time it was taken, lasts from one press to the next. The screen is held by a QPointer,
 * so each method that uses the screen's helper checks it first.
 */
#include "player/BaseMovieAdaptor.h"

#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSStringQS.h"
#include "library/movies/PlayableMovie.h"
#include "platform/Clock.h"
#include "platform/QsFormat.h"
#include "player/BaseMovieVCHelper.h"
#include "player/BaseMovieViewController.h"
#include "player/PlayerHost.h"

#include <QCoreApplication>

QS_DEFINE_LOGGING(BaseMovieAdaptor, 7)

namespace {
// Step sizes in seconds, smallest first. Each press within a run moves one entry further along,
// and the last entry repeats.
const QStringList ForwardSteps = {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
                                  QStringLiteral("60"), QStringLiteral("300")};
const QStringList BackwardSteps = {QStringLiteral("-10"), QStringLiteral("-20"), QStringLiteral("-30"),
                                   QStringLiteral("-60"), QStringLiteral("-300")};
} // namespace

BaseMovieAdaptor::BaseMovieAdaptor(BaseMovieViewController *movieViewController)
    : movieViewController_(movieViewController)
{
    // Every adaptor alive answers the stop request. The observer is owned by this object and
    // removed in the destructor.
    NSNotificationCenterQS::addObserverOwnedBy(this, RequestStopNotification, [this](const Notification &) {
        QSLogInfo("stop requested");
        stop();
    });
}

BaseMovieAdaptor::~BaseMovieAdaptor()
{
    lastSmartJumpTime_ = QDateTime();
    lastSmartChange_.clear();
    NSNotificationCenterQS::removeObserver(this);
}

BaseMovieAdaptor *BaseMovieAdaptor::adaptorWithMovieViewController(BaseMovieViewController *movieViewController)
{
    return new BaseMovieAdaptor(movieViewController);
}

BaseMovieViewController *BaseMovieAdaptor::movieViewController() const
{
    return movieViewController_;
}

QString BaseMovieAdaptor::localized(const char *text)
{
    return QCoreApplication::translate("BaseMovieAdaptor", text);
}

bool BaseMovieAdaptor::isPlayingExternally()
{
    // Only a picture really moved to another screen counts: a second monitor on its own does not.
    const bool tvOut = movieViewController_ && movieViewController_->helper()->isShowingOnExternalScreen();
    return tvOut || isAirPlayVideoActive();
}

void BaseMovieAdaptor::setStatusBarHidden(bool hidden)
{
    if (movieViewController_)
        movieViewController_->helper()->setStatusBarHidden(hidden);
}

QString BaseMovieAdaptor::title()
{
    if (!movieViewController_)
        return {};
    const std::shared_ptr<PlayableMovie> movie = movieViewController_->helper()->movieToPlay();
    return movie ? movie->title() : QString();
}

void BaseMovieAdaptor::done()
{
    if (movieViewController_)
        movieViewController_->helper()->playbackEnded();
    stop();
}

QString BaseMovieAdaptor::skip(int seconds)
{
    double target = currentPlaybackTime() + seconds;
    // Clamps to 0.1 s, and the negated test also catches a NaN target. For example, 5 s minus a 10
    // s skip gives -5, which becomes 0.1.
    if (!(target > 0.1))
        target = 0.1;
    setCurrentPlaybackTime(target);
    QSLogInfo("setting pos to %f:", target);
    // The message shows the step that was asked for, not the distance actually moved after
    // clamping.
    return qsFormat("%@ : %@%@", localized("Skip"), seconds > 0 ? QStringLiteral("+") : QString(),
                    NSStringQS::timeStringFromSecs(seconds));
}

QString BaseMovieAdaptor::smartSeekForwards(bool forwards)
{
    const QStringList &steps = forwards ? ForwardSteps : BackwardSteps;
    const QDateTime now = Clock::current().now();
    // -1 when no step has been taken yet, or when the last one came from the other direction's
    // list; either way a new run starts.
    const qsizetype last = steps.indexOf(lastSmartChange_);
    const bool inRun = lastSmartJumpTime_.isValid() && lastSmartJumpTime_.msecsTo(now) <= SmartSeekRunMs && last >= 0;
    // Forward presses at 0, 1.5 and 3 s give 10, 20 and 30. A gap of 2.5 s starts again at 10, and
    // after 300 the step stays 300. Pressing backward after "30" gives -10, because "30" is not in
    // BackwardSteps.
    lastSmartChange_ = inRun ? steps.at(qMin(last + 1, steps.size() - 1)) : steps.first();
    lastSmartJumpTime_ = now;
    const int step = lastSmartChange_.toInt();
    skip(step);
    return qsFormat("%@ : %@%@", localized("Smart seek"), step > 0 ? QStringLiteral("+") : QString(),
                    NSStringQS::timeStringFromSecs(step));
}

Screen *BaseMovieAdaptor::movieSettingsViewController()
{
    PlayerHost *host = PlayerHost::current();
    return host ? host->settingsDrawerFor(this) : nullptr;
}
