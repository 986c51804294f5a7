/*
 * Builds and drives the player's overlay: a top bar with times, title and position slider, a
 * bottom panel with transport and volume controls, a centred message label and a dimming layer.
 * The constructor lays these out and connects a gesture recogniser. viewControllerWillAppear loads
 * the gesture map and starts the repeating refresh; viewControllerWillDisappear or the destructor
 * cancels it. Each refresh reads the adaptor and rewrites only what differs, telling the owning
 * CachedBar to retake its picture. Buttons, gestures, keys and the wheel all lead to a few command
 * methods, and most input restarts the auto-hide timer.
 */
#include "player/overlay/MovieControlView.h"

#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSStringQS.h"
#include "foundation/QSGroupUserDefaults.h"
#include "library/controller/WormholeManager.h"
#include "platform/QsFormat.h"
#include "platform/SettingsStore.h"
#include "player/BaseMovieAdaptor.h"
#include "player/BaseMovieVCHelper.h"
#include "player/PlayerHost.h"
#include "player/overlay/CachedBar.h"
#include "player/overlay/ElidedLabel.h"
#include "player/overlay/DimmingLayer.h"
#include "player/overlay/EngineVolume.h"
#include "player/overlay/GestureActionTexts.h"
#include "player/overlay/GestureMap.h"
#include "player/overlay/PlayerGestureRecogniser.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QProxyStyle>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

QS_DEFINE_LOGGING(MovieControlView, 7)

namespace {
QString localized(const char *text)
{
    return QCoreApplication::translate("MovieControlView", text);
}

// Sliders count in milliseconds (QSlider holds whole numbers).
int toTicks(double seconds)
{
    // NaN, infinities and non-positive times give 0, and huge times stop at INT_MAX; so 3600.5 s
    // becomes 3600500 ticks without overflowing.
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    return int(std::min(seconds * 1000.0, double(INT_MAX)));
}

QString timeText(double seconds)
{
    // A non-finite time shows as zero; the cast drops the fraction, so 59.9 s is passed on as 59.
    if (!std::isfinite(seconds))
        seconds = 0;
    return NSStringQS::timeStringFromSecs(qint64(seconds));
}

// The named images of the controls, drawn with the desktop style's own media icons.
QIcon iconForImage(const QString &image, const QStyle *style)
{
    static const QHash<QString, QStyle::StandardPixmap> table = {
        {QStringLiteral("PlayControl.png"), QStyle::SP_MediaPlay},
        {QStringLiteral("PauseControl.png"), QStyle::SP_MediaPause},
        {QStringLiteral("Previous.png"), QStyle::SP_MediaSeekBackward},
        {QStringLiteral("Next.png"), QStyle::SP_MediaSeekForward},
        {QStringLiteral("Loop.png"), QStyle::SP_BrowserReload},
        {QStringLiteral("LoopDisabled.png"), QStyle::SP_BrowserReload},
        {QStringLiteral("VolLess.png"), QStyle::SP_MediaVolumeMuted},
        {QStringLiteral("VolMore.png"), QStyle::SP_MediaVolume},
        {QStringLiteral("912-gears.png"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("Airplay.png"), QStyle::SP_DesktopIcon},
    };
    const auto it = table.constFind(image);
    // An image name not in the table gives an empty icon.
    if (it == table.constEnd())
        return {};
    QIcon icon = style->standardIcon(it.value());
    // A disabled repeat shows the same arrows greyed out.
    if (image == QLatin1String("LoopDisabled.png"))
        return QIcon(icon.pixmap(32, QIcon::Disabled));
    return icon;
}

// A press on the track puts the thumb there and starts a drag, as a scrubbing slider does.
class JumpingSliderStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

const QString kBlue = QStringLiteral("#2a8fd6");
} // namespace

MovieControlView::MovieControlView(QWidget *parent, BaseMovieAdaptor *adaptor)
    : QWidget(parent)
    , adaptor_(adaptor)
    , volume_(std::make_unique<EngineVolume>(adaptor))
{
    // Made a child of the view, so Qt deletes the adaptor together with the view.
    if (adaptor)
        adaptor->setParent(this);
    setAttribute(Qt::WA_TranslucentBackground);
    // Strong focus lets keyPressEvent receive the keys; every button and slider here is set to
    // take no focus.
    setFocusPolicy(Qt::StrongFocus);
    setupControls();
    recogniser_ = new PlayerGestureRecogniser(this);
    // Asked before each gesture starts; presses on a visible bar are left to its controls.
    recogniser_->setShouldBegin([this](QPointF at) { return gestureShouldBegin(at); });
    connect(recogniser_, &PlayerGestureRecogniser::recognised, this, &MovieControlView::gestureRecognised);
}

MovieControlView::~MovieControlView()
{
    // Stops the refresh, hide and message tasks and removes the drawers observer before the
    // members go.
    clearTimersNotifications();
}

BaseMovieAdaptor *MovieControlView::movieAdaptor() const
{
    return adaptor_;
}

void MovieControlView::setSystemVolume(std::unique_ptr<SystemVolume> volume)
{
    // A null replacement is ignored, so volume_ is never null.
    if (volume)
        volume_ = std::move(volume);
}

void MovieControlView::setScreenBrightness(std::unique_ptr<ScreenBrightness> brightness)
{
    // Unlike the volume, null is accepted: screenBrightness then falls back to the dimming layer.
    brightness_ = std::move(brightness);
}

ScreenBrightness &MovieControlView::screenBrightness() const
{
    if (brightness_)
        return *brightness_;
    // setupControls, run by the constructor, creates dimmer_, so this reference is always valid.
    return *dimmer_;
}

// ---- layout

void MovieControlView::setupControls()
{
    dimmer_ = new DimmingLayer(this);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("message"));
    QFont bold = message_->font();
    bold.setBold(true);
    bold.setPointSize(12);
    message_->setFont(bold);
    message_->setAlignment(Qt::AlignCenter);
    message_->setStyleSheet(QStringLiteral("color: %1; background-color: rgba(0,0,0,140); border-radius: 6px; padding: 6px;").arg(kBlue));
    message_->setAttribute(Qt::WA_TransparentForMouseEvents);
    message_->setVisible(false);

    // Both bars are CachedBars: code that changes their controls' text, value or icon must call
    // contentsChanged.
    navBar_ = makeNavbar();
    controlView_ = makeControlView();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);
    column->addWidget(navBar_);
    // The stretch holds the nav bar at the top and the panel at the bottom, with the middle left
    // for gestures.
    column->addStretch(1);
    column->addWidget(controlView_, 0, Qt::AlignHCenter);
    // Installed after every control exists, so presses on any of them restart the hide timer;
    // widgets added later are not watched.
    watchTouches(this);
}

QAbstractButton *MovieControlView::makeButton(QWidget *parent, const QString &image, int width, int height)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(image);
    // The image property records which picture the button shows; updatePlayPause and updateLoop
    // compare against it and reset the icon only on a change.
    button->setProperty("image", image);
    button->setIcon(iconForImage(image, style()));
    button->setIconSize(QSize(28, 28));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(width, height);
    return button;
}

CachedBar *MovieControlView::makeNavbar()
{
    auto *bar = new CachedBar(this);
    bar->setObjectName(QStringLiteral("navBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#navBar { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgba(0,0,0,210), stop:1 rgba(0,0,0,150)); }"));
    bar->setFixedHeight(61);

    auto *doneButton = new QToolButton(bar);
    doneButton->setObjectName(QStringLiteral("DoneButton.png"));
    doneButton->setText(localized("Done"));
    doneButton->setFocusPolicy(Qt::NoFocus);
    doneButton->setStyleSheet(QStringLiteral("QToolButton { color: white; font-weight: bold; font-size: 12pt; background-color: rgba(255,255,255,40); border: 1px solid rgba(255,255,255,90); border-radius: 5px; padding: 3px 8px; } QToolButton:pressed { background-color: rgba(255,255,255,110); }"));
    done_ = doneButton;
    settings_ = makeButton(bar, QStringLiteral("912-gears.png"), 44, 32);
    // Given the Done button's width so the grid's two side columns match and the labels between
    // them stay centred.
    settings_->setFixedSize(done_->sizeHint().width(), 32);
    // Only its icon on the bar: the desktop style's hover panel would be a wide light box there,
    // kept for as long as the pointer rests where the settings drawer's Done button was.
    settings_->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; } QToolButton:pressed { background-color: rgba(255,255,255,60); border-radius: 5px; }"));

    QFont small = bar->font();
    small.setBold(true);
    small.setPointSize(10);
    auto makeLabel = [&](QLabel *label, const QString &name, const QString &colour) {
        label->setObjectName(name);
        label->setFont(small);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
        return label;
    };
    elapsed_ = makeLabel(new QLabel(bar), QStringLiteral("elapsed"), QStringLiteral("white"));
    length_ = makeLabel(new QLabel(bar), QStringLiteral("length"), QStringLiteral("white"));
    // The title gives way to the times on a narrow window: it ends with an ellipsis.
    navMessage_ = makeLabel(new ElidedLabel(bar), QStringLiteral("navMessage"), kBlue);
    // The Ignored horizontal policy lets the layout shrink the title below its text width, and the
    // elided label fills what is left.
    navMessage_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    loadingSlider_ = new QProgressBar(bar);
    loadingSlider_->setObjectName(QStringLiteral("loadingSlider"));
    loadingSlider_->setTextVisible(false);
    loadingSlider_->setFixedHeight(6);
    // Presses pass through it to the position slider stacked in the same cell.
    loadingSlider_->setAttribute(Qt::WA_TransparentForMouseEvents);
    loadingSlider_->setStyleSheet(QStringLiteral("QProgressBar { background-color: #101010; border: none; border-radius: 3px; } QProgressBar::chunk { background-color: #8a8a8a; border-radius: 3px; }"));
    positionSlider_ = new QSlider(Qt::Horizontal, bar);
    positionSlider_->setObjectName(QStringLiteral("positionSlider"));
    auto *sliderStyle = new JumpingSliderStyle();
    // The slider owns the proxy style through its parent, so the style is deleted with it.
    sliderStyle->setParent(positionSlider_);
    positionSlider_->setStyle(sliderStyle);
    positionSlider_->setFocusPolicy(Qt::NoFocus);
    positionSlider_->setTracking(true);
    positionSlider_->setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: 6px; background: transparent; } QSlider::sub-page:horizontal { background: %1; border-radius: 3px; } QSlider::add-page:horizontal { background: transparent; } QSlider::handle:horizontal { background: white; border: 2px solid %1; width: 14px; height: 14px; margin: -6px 0; border-radius: 8px; }").arg(kBlue));
    auto *stack = new QWidget(bar);
    auto *stackLayout = new QGridLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    stackLayout->addWidget(loadingSlider_, 0, 0, Qt::AlignVCenter);
    // Both sit in cell 0,0: the buffered-range bar shows through the slider's transparent groove
    // and add-page.
    stackLayout->addWidget(positionSlider_, 0, 0);

    auto *grid = new QGridLayout(bar);
    grid->setContentsMargins(5, 2, 5, 5);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(0);
    auto *labels = new QHBoxLayout();
    labels->setSpacing(10);
    labels->addWidget(elapsed_);
    labels->addWidget(navMessage_, 1);
    labels->addWidget(length_);
    grid->addLayout(labels, 0, 1);
    grid->addWidget(done_, 0, 0, 2, 1, Qt::AlignVCenter);
    grid->addWidget(stack, 1, 1);
    grid->addWidget(settings_, 0, 2, 2, 1, Qt::AlignVCenter);
    grid->setColumnStretch(1, 1);

    connect(done_, &QAbstractButton::clicked, this, &MovieControlView::done);
    connect(settings_, &QAbstractButton::clicked, this, &MovieControlView::showSettings);
    // The slider's value is set from code on every refresh, which CachedBar does not notice by
    // itself, so it is reported.
    connect(positionSlider_, &QSlider::valueChanged, bar, &CachedBar::contentsChanged);
    connect(positionSlider_, &QSlider::sliderMoved, this, &MovieControlView::sliderMoved);
    // A press can jump the thumb, so the elapsed label follows from the press, before any move.
    connect(positionSlider_, &QSlider::sliderPressed, this, [this] { sliderMoved(positionSlider_->value()); });
    // Only the release seeks; moves while dragging update just the label.
    connect(positionSlider_, &QSlider::sliderReleased, this, &MovieControlView::sliderFinished);
    return bar;
}

CachedBar *MovieControlView::makeControlView()
{
    auto *panel = new CachedBar(this);
    panel->setObjectName(QStringLiteral("controlView"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The desktop style's media icons are dark: each button gets a light face to show them on.
    panel->setStyleSheet(QStringLiteral("#controlView { background-color: rgba(0,0,0,170); border: 1px solid rgba(255,255,255,50); border-radius: 25px; } QToolButton { background-color: rgba(255,255,255,190); border: none; border-radius: 8px; } QToolButton:pressed { background-color: rgba(255,255,255,255); }"));
    panel->setFixedHeight(85);
    panel->setMinimumWidth(300);
    panel->setMaximumWidth(400);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    repeat_ = makeButton(panel, QStringLiteral("Loop.png"), 60, 40);
    auto *previous = makeButton(panel, QStringLiteral("Previous.png"), 60, 40);
    playPause_ = makeButton(panel, QStringLiteral("PlayControl.png"), 60, 40);
    auto *next = makeButton(panel, QStringLiteral("Next.png"), 60, 40);
    routeView_ = makeButton(panel, QStringLiteral("Airplay.png"), 60, 40);
    auto *volDown = makeButton(panel, QStringLiteral("VolLess.png"), 40, 34);
    auto *volUp = makeButton(panel, QStringLiteral("VolMore.png"), 40, 34);
    volumeSlider_ = new QSlider(Qt::Horizontal, panel);
    volumeSlider_->setObjectName(QStringLiteral("myVolumeView"));
    volumeSlider_->setFocusPolicy(Qt::NoFocus);
    volumeSlider_->setRange(0, 100);
    volumeSlider_->setFixedHeight(20);
    volumeSlider_->setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: 4px; background: #101010; border-radius: 2px; } QSlider::sub-page:horizontal { background: %1; border-radius: 2px; } QSlider::handle:horizontal { background: white; width: 12px; margin: -5px 0; border-radius: 6px; }").arg(kBlue));

    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins(12, 3, 12, 3);
    rows->setSpacing(3);
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(15);
    buttons->addWidget(repeat_);
    buttons->addStretch(1);
    buttons->addWidget(previous);
    buttons->addWidget(playPause_);
    buttons->addWidget(next);
    buttons->addStretch(1);
    buttons->addWidget(routeView_);
    auto *volumeRow = new QHBoxLayout();
    volumeRow->setSpacing(0);
    volumeRow->addWidget(volDown);
    volumeRow->addWidget(volumeSlider_, 1);
    volumeRow->addWidget(volUp);
    rows->addLayout(buttons);
    rows->addLayout(volumeRow);
    // No AirPlay on the desktop; the button keeps its place so that play/pause stays centred.
    auto keep = routeView_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    routeView_->setSizePolicy(keep);
    routeView_->setVisible(false);

    connect(playPause_, &QAbstractButton::clicked, this, &MovieControlView::doPlayPause);
    // Panel buttons skip 30 s without a message; keys and gestures pass true.
    connect(previous, &QAbstractButton::clicked, this, [this] { skip(-30, false); });
    connect(next, &QAbstractButton::clicked, this, [this] { skip(30, false); });
    connect(repeat_, &QAbstractButton::clicked, this, &MovieControlView::toggleLoop);
    connect(volDown, &QAbstractButton::clicked, this, [this] { changeVolume(-1); });
    connect(volUp, &QAbstractButton::clicked, this, [this] { changeVolume(1); });
    connect(volumeSlider_, &QSlider::valueChanged, panel, &CachedBar::contentsChanged);
    // Sets the volume from the dragged percent (37 gives 0.37) and clears the level saved by
    // muting, so an unmute restores no level saved before the drag.
    connect(volumeSlider_, &QSlider::sliderMoved, this, [this](int value) {
        resetHideTimer();
        volumeBeforeMute_ = 0;
        volume_->setVolume(float(value) / 100.0f);
    });
    return panel;
}

void MovieControlView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The dimming layer covers the whole view and is lowered beneath its siblings, so the bars and
    // message are drawn above it.
    dimmer_->setGeometry(rect());
    dimmer_->lower();
    placeMessage();
}

void MovieControlView::placeMessage()
{
    // Example: a 400×300 view and a 40 px hint place the label at x 10, y (300 - 40) / 2 = 130,
    // 380 wide and 40 high.
    const int width = std::max(0, this->width() - 20);
    const int height = message_->sizeHint().height();
    message_->setGeometry(10, (this->height() - height) / 2, width, height);
}

// ---- life cycle

void MovieControlView::viewControllerWillAppear()
{
    addGestures();
    // The route button shows only while the adaptor reports a non-zero airplay mode.
    routeView_->setVisible(adaptor_ && adaptor_->airplayMode() != 0);
    // startTimersNotifications
    Scheduler::current().cancel(updateTask_);
    // The callbacks hold a QPointer and do nothing once the view has been deleted.
    QPointer<MovieControlView> self(this);
    updateTask_ = Scheduler::current().scheduleRepeating(RefreshIntervalMs, [self] {
        if (self)
            self->updateUI();
    }, this);
    NotificationCenter::defaultCenter().removeObserver(drawersToken_);
    drawersToken_ = NSNotificationCenterQS::addObserverForName(DrawersChangedNotification, [self](const Notification &) {
        if (self)
            self->resetHideTimer();
    });
    // show() comes after updateUI, so the bars appear with current times and the hide countdown
    // starts.
    setFocus();
    updateUI();
    show();
}

void MovieControlView::viewControllerWillDisappear()
{
    clearTimersNotifications();
}

void MovieControlView::clearTimersNotifications()
{
    // A zero token means no observer is registered.
    if (drawersToken_ != 0)
        NotificationCenter::defaultCenter().removeObserver(drawersToken_);
    drawersToken_ = 0;
    for (Scheduler::TaskId *task : {&updateTask_, &hideTask_, &messageTask_}) {
        // Each id is reset to 0, which hide and the event filter read as nothing pending.
        Scheduler::current().cancel(*task);
        *task = 0;
    }
}

// ---- showing and hiding

void MovieControlView::setBarsVisible(bool visible)
{
    controlsShown_ = visible;
    // Hidden bars take no clicks: the picture under them gets the gesture instead.
    navBar_->setVisible(visible);
    controlView_->setVisible(visible);
    if (adaptor_)
        adaptor_->setStatusBarHidden(!visible);
}

void MovieControlView::show()
{
    setBarsVisible(true);
    message_->setVisible(false);
    // The centre label stays hidden while the bars show, because showMessage makes it visible only
    // when controlsShown_ is false; the title goes to the bar instead.
    if (adaptor_)
        showMessage(adaptor_->title());
    resetHideTimer();
}

void MovieControlView::hide()
{
    const std::optional<int> status = adaptor_ ? adaptor_->playbackStatus() : std::nullopt;
    // Status codes 0 to 3 count as still loading; with no adaptor there is no status, and hiding
    // goes ahead.
    const bool loading = status && *status >= 0 && *status <= 3;
    const PlayerHost *host = PlayerHost::current();
    // While the thumb is held, the movie is loading or a drawer is open, hiding is put off by a
    // fresh countdown.
    if (positionSlider_->isSliderDown() || loading || (host && host->drawerIsOpen())) {
        resetHideTimer();
        return;
    }
    QSLogInfo("hiding controls");
    // hide can also come from a gesture or toggleHide, so a pending countdown is cancelled here.
    Scheduler::current().cancel(hideTask_);
    hideTask_ = 0;
    setBarsVisible(false);
    message_->setVisible(false);
    QSLogVerbose("hide status bar");
}

void MovieControlView::toggleHide()
{
    if (controlsShown_)
        hide();
    else
        show();
}

void MovieControlView::resetHideTimer()
{
    Scheduler::current().cancel(hideTask_);
    QPointer<MovieControlView> self(this);
    hideTask_ = Scheduler::current().schedule(HideControlsMs, [self] {
        if (!self)
            return;
        // Cleared first because the task has fired; a new countdown sets it again if one is
        // needed.
        self->hideTask_ = 0;
        // During external playback the countdown restarts each time, so the bars stay up as long
        // as it lasts; otherwise hide applies its own checks.
        if (self->adaptor_ && self->adaptor_->isPlayingExternally())
            self->resetHideTimer();
        else
            self->hide();
    }, this);
}

void MovieControlView::watchTouches(QWidget *widget)
{
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool MovieControlView::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched)
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::Wheel:
        // Only a pending countdown is restarted: with the bars hidden no task is pending, and a
        // press does not start one.
        if (hideTask_ != 0)
            resetHideTimer();
        break;
    default:
        break;
    }
    // Returning false lets every event still reach its target.
    return false;
}

// ---- refreshing

void MovieControlView::updateUI()
{
    if (!adaptor_)
        return;
    const double d = adaptor_->duration();
    // A time the engine does not know (answered negative) shows as the start.
    const double p = std::max(positionOrIntendedPosition(), 0.0);
    const double l = adaptor_->playableDuration();
    // The range covers the largest of duration, position and buffered time, so a position beyond a
    // reported duration still fits: with d = 0 while loading and p = 12 s, the range is 12000
    // ticks.
    const double m = std::max({d, p, l, 0.0});
    // While the thumb is held, the range, value and elapsed label are left to the user.
    const bool dragging = positionSlider_->isSliderDown();
    if (!dragging) {
        // Only what changed is drawn again.
        if (positionSlider_->maximum() != toTicks(m) || loadingSlider_->maximum() != std::max(1, toTicks(m))
            || loadingSlider_->value() != toTicks(l))
            navBar_->contentsChanged();
        positionSlider_->setRange(0, toTicks(m));
        positionSlider_->setValue(toTicks(p));
        // A maximum of at least 1 keeps the bar off a 0..0 range, which QProgressBar draws as a
        // busy indicator.
        loadingSlider_->setRange(0, std::max(1, toTicks(m)));
        loadingSlider_->setValue(toTicks(l));
    }
    updatePlayPause();
    updateLoop();
    if (!dragging)
        setBarText(elapsed_, timeText(p));
    // The remaining time is floored: with m = 100 and p = 40.4, floor(59.6) passes 59 to the
    // formatter.
    setBarText(length_, QStringLiteral("-") + timeText(std::floor(m - p)));
    // Skipped while its handle is held, so a refresh does not pull the handle from under the
    // pointer.
    if (!volumeSlider_->isSliderDown())
        volumeSlider_->setValue(int(std::lround(volume_->volume() * 100)));
}

void MovieControlView::setBarText(QLabel *label, const QString &text)
{
    // Unchanged text returns early, so the bar retakes its picture only for real changes.
    if (label->text() == text)
        return;
    label->setText(text);
    navBar_->contentsChanged();
}

void MovieControlView::updatePlayPause()
{
    const bool playing = adaptor_->isPlaying();
    const QString image = playing ? QStringLiteral("PauseControl.png") : QStringLiteral("PlayControl.png");
    if (playPause_->property("image").toString() != image) {
        playPause_->setProperty("image", image);
        playPause_->setIcon(iconForImage(image, style()));
        controlView_->contentsChanged();
    }
    // Each refresh also stores the playing flag in the shared group settings, when there are any,
    // and notifies WormholeManager.
    if (SettingsStore *group = QSGroupUserDefaults::standardUserDefaults())
        group->setBool(playing, BaseMovieVCHelper::CurrentMovieIsPlayingKey);
    WormholeManager::sharedInstance().passStatusChanged();
}

void MovieControlView::updateLoop()
{
    const QString image = adaptor_->looping() ? QStringLiteral("Loop.png") : QStringLiteral("LoopDisabled.png");
    if (repeat_->property("image").toString() != image) {
        repeat_->setProperty("image", image);
        repeat_->setIcon(iconForImage(image, style()));
        controlView_->contentsChanged();
    }
}

double MovieControlView::positionOrIntendedPosition()
{
    const double current = adaptor_ ? adaptor_->currentPlaybackTime() : 0;
    // A skipToTime_ of 0 means no seek is waiting.
    if (skipToTime_ == 0)
        return current;
    // The target shows until the engine's time has moved more than SeekHoldSeconds from where the
    // seek began; a seek from 10 s to 200 s shows 200 until then.
    if (std::abs(current - skipFromTime_) > SeekHoldSeconds) {
        skipToTime_ = 0;
        skipFromTime_ = 0;
        return current;
    }
    return skipToTime_;
}

void MovieControlView::sliderMoved(int value)
{
    resetHideTimer();
    // Shows the thumb's whole seconds: 61500 ticks reads as 61 s.
    setBarText(elapsed_, timeText(std::floor(value / 1000.0)));
}

void MovieControlView::sliderFinished()
{
    resetHideTimer();
    const double target = positionSlider_->value() / 1000.0;
    QSLogInfo("setting time to %f", target);
    if (!adaptor_)
        return;
    // The start and target are saved before seeking, so positionOrIntendedPosition keeps showing
    // the target until the engine catches up.
    skipFromTime_ = adaptor_->currentPlaybackTime();
    skipToTime_ = target;
    adaptor_->setCurrentPlaybackTime(target);
}

// ---- messages

void MovieControlView::showMessage(const QString &text, bool autoHide)
{
    QSLogVerbose("Message: %@", text);
    // The centre label shows only while the bars are hidden; the bar's title label always takes
    // the text.
    message_->setVisible(!controlsShown_);
    message_->setText(text);
    setBarText(navMessage_, text);
    placeMessage();
    // A pending timeout from an earlier message is dropped, so a message without auto-hide stays
    // until it is replaced.
    Scheduler::current().cancel(messageTask_);
    messageTask_ = 0;
    if (!autoHide)
        return;
    QPointer<QLabel> centre(message_);
    QPointer<BaseMovieAdaptor> adaptor(adaptor_);
    // After MessageDurationMs the centre label hides and the bar goes back to the adaptor's title,
    // or empty text if the adaptor is gone.
    messageTask_ = Scheduler::current().schedule(MessageDurationMs, [centre, adaptor, this] {
        messageTask_ = 0;
        if (centre)
            centre->setVisible(false);
        setBarText(navMessage_, adaptor ? adaptor->title() : QString());
    }, this);
}

QString MovieControlView::message() const
{
    return navMessage_->text();
}

bool MovieControlView::isCentreMessageVisible() const
{
    // isHidden, not isVisible: the answer does not depend on whether the window itself is shown.
    return !message_->isHidden();
}

QString MovieControlView::elapsedText() const
{
    return elapsed_->text();
}

QString MovieControlView::lengthText() const
{
    return length_->text();
}

// ---- commands

void MovieControlView::done()
{
    if (adaptor_)
        adaptor_->done();
}

void MovieControlView::showSettings()
{
    if (!adaptor_)
        return;
    // Paused before the settings open; nothing here resumes playback.
    adaptor_->pause();
    if (PlayerHost *host = PlayerHost::current())
        host->showMovieSettingsViewController(adaptor_->movieSettingsViewController());
    else
        QSLogError("no player host for the settings");
}

void MovieControlView::doPlayPause()
{
    if (!adaptor_)
        return;
    if (adaptor_->isPlaying()) {
        adaptor_->pause();
        // Pausing with the bars up puts the title in the bar with no timeout, so it stays there.
        if (controlsShown_)
            showMessage(adaptor_->title(), false);
    } else {
        adaptor_->play();
    }
    // Refreshed at once, so the play/pause icon changes without waiting for the next tick.
    updateUI();
}

void MovieControlView::skip(int seconds, bool message)
{
    if (!adaptor_)
        return;
    // The adaptor performs the skip and returns the text to show.
    const QString text = adaptor_->skip(seconds);
    if (message)
        showMessage(text);
}

void MovieControlView::smartSeekForwards(bool forwards)
{
    if (adaptor_)
        showMessage(adaptor_->smartSeekForwards(forwards));
}

void MovieControlView::toggleLoop()
{
    if (!adaptor_)
        return;
    adaptor_->toggleLoop();
    updateLoop();
}

void MovieControlView::goToStart()
{
    if (adaptor_)
        adaptor_->setCurrentPlaybackTime(0);
}

void MovieControlView::changeVolume(int percent)
{
    resetHideTimer();
    float base = volume_->volume();
    // From mute, the step starts at the saved level rather than at 0: muted at 0.6, +5 gives 0.65
    // and clears the saved level.
    if (isMuted()) {
        base = volumeBeforeMute_;
        volumeBeforeMute_ = 0;
    }
    const float v = std::clamp(base + float(percent) / 100.0f, 0.0f, 1.0f);
    volume_->setVolume(v);
    // Setting the slider from code changes no volume; only sliderMoved writes one.
    volumeSlider_->setValue(int(std::lround(v * 100)));
}

void MovieControlView::muteUnMute()
{
    if (isMuted()) {
        volume_->setVolume(volumeBeforeMute_);
        volumeBeforeMute_ = 0;
    } else {
        // Saves the current level and sets 0; the other branch restores the saved level and clears
        // it.
        volumeBeforeMute_ = volume_->volume();
        volume_->setVolume(0);
    }
    // Read back from the volume object rather than taken from the value just set.
    volumeSlider_->setValue(int(std::lround(volume_->volume() * 100)));
}

void MovieControlView::setPlaybackRate(float rate)
{
    if (!adaptor_)
        return;
    adaptor_->setPlaybackRate(rate);
    // Rounded: a rate of 0.01 is 1 %, not the 0 % its float product truncates to.
    const long percent = std::min(long(std::lround(double(rate) * 100)), canGoFaster_ ? 200L : 100L);
    showMessage(qsFormat(QStringLiteral("Speed set to %ld%%"), percent));
}

void MovieControlView::changePlaybackSpeedFaster(bool faster)
{
    if (!adaptor_)
        return;
    static constexpr float kSpeeds[] = {0.01f, 0.05f, 0.10f, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f};
    // Without canGoFaster_, only the first seven speeds (up to 1.0) are used.
    const int count = canGoFaster_ ? 10 : 7;
    const float rate = adaptor_->playbackRate();
    // Matched with a tolerance: an engine that reports 0.7499 is at 0.75, not below it.
    int current = -1;
    for (int i = 0; i < count; ++i) {
        // Picks the first speed not below the current rate: a rate of 0.3 lands on 0.5, so Slower
        // goes to 0.25 and Faster to 0.75.
        if (kSpeeds[i] >= rate - 1e-3f) {
            current = i;
            break;
        }
    }
    // A rate above every allowed speed, such as 1.5 without canGoFaster_, matches nothing and the
    // action does nothing.
    if (current < 0)
        return;
    const int target = faster ? current + 1 : current - 1;
    // At either end of the list the action does nothing and shows no message.
    if (target < 0 || target >= count)
        return;
    setPlaybackRate(kSpeeds[target]);
}

void MovieControlView::changeBrightnessBrighter(bool brighter)
{
    ScreenBrightness &screen = screenBrightness();
    const double now = screen.brightness();
    QSLogInfo("brightness %f", now);
    // Steps of 0.1 kept within 0..1: brighter from 0.95 gives 1.0 and shows 100%.
    const double b = std::clamp(now + (brighter ? 0.1 : -0.1), 0.0, 1.0);
    screen.setBrightness(b);
    showMessage(qsFormat(QStringLiteral("Brightness set to %ld%%"), long(std::lround(b * 100))));
}

// ---- gestures

void MovieControlView::addGestures()
{
    // Rebuilt from the stored map on each appear, so map changes take effect the next time the
    // player appears.
    gestureActions_.clear();
    anyGestureShowsControls_ = false;
    bool doubleTap = false;
    for (int gesture = 1; gesture <= 21; ++gesture) {
        // Codes 5 to 9 are read too, then dropped because the gesture table names none of them.
        const int action = GestureMap::actionForGesture(gesture);
        // Unsigned, as the stored map may hold anything: a negative code counts as large.
        if (unsigned(action) <= 1 || GestureMap::stringForGesture(gesture).isEmpty())
            continue;
        gestureActions_.insert(gesture, action);
        doubleTap = doubleTap || gesture == GestureMap::DoubleTap;
        // Records whether any gesture toggles the controls, for the fallback in gestureRecognised.
        anyGestureShowsControls_ = anyGestureShowsControls_ || action == GestureActionTexts::ShowHideControls;
    }
    // One recogniser reports both taps: a double tap with an action is told apart from two taps
    // also when the tap itself does nothing.
    recogniser_->setWaitsForDoubleTap(doubleTap);
}

int MovieControlView::gestureActionCount() const
{
    return int(gestureActions_.size());
}

bool MovieControlView::gestureShouldBegin(QPointF at) const
{
    // With the bars hidden, every point may start a gesture.
    if (!controlsShown_)
        return true;
    const QPoint point = at.toPoint();
    return !navBar_->geometry().contains(point) && !controlView_->geometry().contains(point);
}

void MovieControlView::gestureRecognised(int gesture)
{
    // Gestures without an action fall through to the tap fallback below.
    const auto it = gestureActions_.constFind(gesture);
    if (it != gestureActions_.constEnd()) {
        performAction(it.value());
        return;
    }
    // A map without any way to show the controls would strand the user: a click brings them back.
    if (!anyGestureShowsControls_ && gesture == GestureMap::Tap && !controlsShown_)
        show();
}

void MovieControlView::performAction(int action)
{
    switch (action) {
    case GestureActionTexts::ShowHideControls:
        toggleHide();
        return;
    case GestureActionTexts::PlayPause:
        doPlayPause();
        return;
    case GestureActionTexts::GoToStart:
        goToStart();
        // These actions have no message of their own, so the action's name is shown.
        showMessage(GestureActionTexts::stringForAction(action));
        return;
    case GestureActionTexts::NormalSpeed:
        setPlaybackRate(1.0f);
        showMessage(GestureActionTexts::stringForAction(action));
        return;
    case GestureActionTexts::MuteUnmute:
        muteUnMute();
        showMessage(GestureActionTexts::stringForAction(action));
        return;
    case GestureActionTexts::SmartSeekBackwards:
    case GestureActionTexts::SmartSeekForwards:
        smartSeekForwards(action == GestureActionTexts::SmartSeekForwards);
        return;
    case GestureActionTexts::Slower:
    case GestureActionTexts::Faster:
        changePlaybackSpeedFaster(action == GestureActionTexts::Faster);
        return;
    case GestureActionTexts::Darker:
    case GestureActionTexts::Brighter:
        changeBrightnessBrighter(action == GestureActionTexts::Brighter);
        return;
    default:
        break;
    }
    if (const int seconds = GestureActionTexts::skipSeconds(action)) {
        // skip with true shows the adaptor's text for the skip.
        skip(seconds, true);
    } else if (const int percent = GestureActionTexts::volumePercent(action)) {
        // For example, action 305 changes the volume by +10 percent and shows "Volume +10%".
        changeVolume(percent);
        showMessage(GestureActionTexts::stringForAction(action));
    }
}

// ---- keys and wheel

void MovieControlView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        doPlayPause();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        skip(event->key() == Qt::Key_Right ? 30 : -30, true);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int percent = event->key() == Qt::Key_Up ? 5 : -5;
        changeVolume(percent);
        showMessage(GestureActionTexts::volumeString(percent));
        break;
    }
    case Qt::Key_M:
        muteUnMute();
        showMessage(GestureActionTexts::stringForAction(GestureActionTexts::MuteUnmute));
        break;
    case Qt::Key_F:
        // F toggles full screen for the whole window, not just this view.
        if (window()->isFullScreen())
            window()->showNormal();
        else
            window()->showFullScreen();
        break;
    case Qt::Key_Escape:
        // Always a way out, whatever the gesture map holds.
        if (window()->isFullScreen())
            window()->showNormal();
        else
            done();
        break;
    default:
        // Unhandled keys go to the base class and do not restart the hide timer.
        QWidget::keyPressEvent(event);
        return;
    }
    resetHideTimer();
}

void MovieControlView::wheelEvent(QWheelEvent *event)
{
    // One notch of a mouse wheel (120) is 5 %.
    const int percent = event->angleDelta().y() * 5 / 120;
    if (percent == 0) {
        event->ignore();
        return;
    }
    changeVolume(percent);
    showMessage(GestureActionTexts::volumeString(percent));
}
