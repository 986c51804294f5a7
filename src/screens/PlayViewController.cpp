/*
 * Drives one play-options screen that is built once and reused for each browsed file.
 * setupWithBrowseItem records the file and asks the current remote for its info, and
 * updateForMovieInfo rebuilds the subtitle and audio choice lists each time that info is posted,
 * re-requesting it after a second while it is missing. The picker data-source and delegate methods
 * all branch on tabChoice_ to serve one of four row sets, and didSelectRow writes the choice back
 * to user defaults or to subtitleRow_/audioRow_. Both buttons go through sendMovieToRemote; Watch
 * then shows a cancellable HUD and polls checkRecents until the job can play, while the helper's
 * queue reply reaches videoQueued through a notification. cleanUp stops the poll, the info timer,
 * the HUD and the per-file observer.
 */
#include "screens/PlayViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/InsetLabel.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSTimerQSBlockTimer.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSSqueezeSideways.h"
#include "foundation/UIImageConvenience.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Params.h"
#include "helperlink/Remote.h"
#include "library/movies/BrowseItem.h"
#include "library/movies/RemoteMovie.h"
#include "platform/DeviceProfile.h"
#include "platform/QsFormat.h"
#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlEvents.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "screens/CancellableProgressHUD.h"
#include "screens/MovieListPoll.h"
#include "screens/style/UIButtonReelcastStyling.h"
#include "screens/style/UIColorReelcast2Styling.h"
#include "screens/style/UIViewReelcastStyling.h"
#include "screens/VidPickerView.h"

#include <QBoxLayout>
#include <QEvent>

QS_DEFINE_LOGGING(PlayViewController, 7)

namespace {
// Outer padding of the content column, and the gap between the two views of each squeezer.
constexpr int margin = 10;
constexpr int tabBarHeight = 56;
// Width of each of the three Advanced wheels: 3 × 90 = 270, the width of the single wheel that
// simpleWidth gives every other tab.
constexpr int advancedWidth = 90;
constexpr int simpleWidth = 270;
constexpr int rowHeight = 70;
// Width of each Advanced heading, centred on its wheel by layoutPickerLabels.
constexpr int labelWidth = 75;
// Above and below a heading's text, so that its plate frames the text.
constexpr int headingInset = 2;

// Returns a reference to the pointer, so that sharedInstance can fill it and resetForTesting can
// clear it.
PlayViewController *&instance()
{
    // Never destroyed at exit: its widgets must not outlive the application object.
    static PlayViewController *shared = nullptr;
    return shared;
}

// Looked up on every call rather than kept, so each use sees whatever remote the factory holds at
// that moment; callers handle a null result.
std::shared_ptr<Remote> currentRemote()
{
    return CentralAccessFactory::sharedFactory().currentRemote();
}

Presets &presets()
{
    return CentralAccessFactory::sharedFactory().thePresets();
}

// The first row of both the subtitle and the audio list. It carries no track strings and keeps
// subtitles on, so sendMovieToRemote adds nothing to the request for it.
std::shared_ptr<Params> defaultChoice()
{
    auto choice = std::make_shared<Params>();
    choice->setSubtitles(true);
    choice->setSetDescription(QStringLiteral("Defaults"));
    choice->setGoodFor(QStringLiteral("Use normal settings"));
    return choice;
}

// The "track" entry read as an integer; a missing or non-numeric value gives "0".
QString trackNumber(const QVariantMap &track)
{
    return qsFormat(QStringLiteral("%ld"), track.value(QStringLiteral("track")).toLongLong());
}

// The stored row, within the rows there are.
int storedRow(const QString &key, int rows)
{
    // Zero rows returns 0 before clamping. Otherwise the stored value is clamped into 0..rows-1: a
    // stored 7 with 5 presets gives 4, and a stored -1 gives 0.
    return rows == 0 ? 0 : int(qBound<qint64>(0, NSUserDefaultsQS::integerForKey(key), qint64(rows) - 1));
}
} // namespace

// Built on first use; every later call returns the same object until resetForTesting.
PlayViewController &PlayViewController::sharedInstance()
{
    if (!instance())
        instance() = new PlayViewController;
    return *instance();
}

// Deleting runs the destructor (cleanUp, observer removal), so the next sharedInstance builds a
// fresh screen.
void PlayViewController::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

PlayViewController::PlayViewController()
    : fileObservers_(std::make_unique<QObject>())
{
    setTitle(QStringLiteral("Streaming Quality"));
    // Only the two quality tabs are ever remembered, so the stored mode is clamped to 0 or 1: a
    // stored 3 becomes 1 and a stored -2 becomes 0. setupWithBrowseItem later opens each file on
    // this tab.
    const qint64 mode = NSUserDefaultsQS::integerForKey(PresetModeKey);
    NSUserDefaultsQS::setInteger(qBound(qint64(0), mode, qint64(1)), PresetModeKey);
    // The queue reply is heard for the screen's whole life, for every file.
    NotificationCenter::defaultCenter().addObserver(this, VideoQueuedNotification, [this](const Notification &n) {
        // A reply is handled only when it was sent by the remote current at that moment; replies
        // from any other remote are dropped. With no remote, get() is null and never equals a
        // non-null sender.
        if (n.object && n.object == currentRemote().get())
            videoQueued(n.userInfo);
    });
}

// Stops the timers and the HUD before the screen-level observer is removed.
PlayViewController::~PlayViewController()
{
    cleanUp();
    NSNotificationCenterQS::removeObserver(this);
}

void PlayViewController::loadView()
{
    auto *root = new View;
    UIViewReelcastStyling::qsSetBackground(root);

    titleLabel_ = new Label;
    titleLabel_->setFont(Fonts::boldSystemFont(16));
    titleLabel_->setTextColor(UIColorReelcast2Styling::blueReelcast());
    titleLabel_->setAdjustsFontSizeToFitWidth(true);
    length_ = new Label;
    length_->setFont(Fonts::systemFont(14));
    length_->setTextColor(UIColorReelcast2Styling::greyReelcast());
    auto *textSqueezer = new QSSqueezeSideways;
    textSqueezer->setMargin(margin);
    textSqueezer->setTopView(titleLabel_);
    textSqueezer->setBottomView(length_);

    watchButton_ = UIButtonReelcastStyling::flexibleBlueButton();
    watchButton_->setTitle(QStringLiteral("Watch!"));
    watchButton_->titleLabel()->setFont(Fonts::systemFont(16));
    watchButton_->setImage(UIImageConvenience::templateImageNamed(QStringLiteral("remoteMovie.png")));
    watchButton_->setImageEdgeInsets(QMargins(0, 0, 5, 0));
    watchButton_->setTitleEdgeInsets(QMargins(5, 0, 0, 0));
    // Each button press runs straight into this object's own flow, createVideo or copyToDevice.
    watchButton_->addTarget(this, ControlEvent::TouchUpInside, [this] { createVideo(); });
    copyButton_ = UIButtonReelcastStyling::flexibleBlueButton();
    copyButton_->setTitle(qsFormat(QStringLiteral("Copy to %@"), DeviceProfile::sharedInstance().model()));
    copyButton_->titleLabel()->setFont(Fonts::systemFont(16));
    copyButton_->setImage(UIImageConvenience::templateImageNamed(QStringLiteral("download.png")));
    copyButton_->setImageEdgeInsets(QMargins(0, 0, 5, 0));
    copyButton_->setTitleEdgeInsets(QMargins(5, 0, 0, 0));
    copyButton_->addTarget(this, ControlEvent::TouchUpInside, [this] { copyToDevice(); });
    auto *buttonsSqueezer = new QSSqueezeSideways;
    buttonsSqueezer->setMargin(margin);
    buttonsSqueezer->setAlwaysSqueezeForIphonePortrait(true);
    buttonsSqueezer->setTopView(watchButton_);
    buttonsSqueezer->setBottomView(copyButton_);

    picker_ = new PickerView;
    // The screen serves its own picker, so every picker query lands in the methods below, which
    // read tabChoice_.
    picker_->setDataSource(this);
    picker_->setDelegate(this);
    picker_->setBackgroundColor(QColor(0, 0, 0, 128));
    picker_->setBorder(0.5, QColor(128, 128, 128, 128));
    // The Advanced tab's headings stand on the wheels' top edge, just above it: inside, the focus
    // ring drawn round the wheels would cut them, and the row above the chosen one lies under them.
    headings_ = new View;
    // One heading per Advanced wheel, in component order; layoutPickerLabels pairs heading i with
    // selectionRect(i).
    for (const QString &text : {QStringLiteral("Width"), QStringLiteral("Video bitrate"), QStringLiteral("Audio bitrate")}) {
        auto *label = new InsetLabel(text, headings_);
        label->setTextColor(Qt::white);
        label->setFont(Fonts::systemFont(10));
        label->setTextAlignment(Qt::AlignCenter);
        label->setBackgroundColor(Qt::darkGray);
        label->setCornerRadius(2);
        label->setBorder(1, Qt::black);
        label->setEdgeInsets(QMargins(5, headingInset, 5, headingInset));
        // Hidden here; layoutPickerLabels shows them only on the Advanced tab.
        label->hide();
        pickerLabels_ << label;
    }
    // The strip keeps its height on every tab, so that the wheels do not move as the tabs change.
    headings_->setFixedHeight(pickerLabels_.constFirst()->intrinsicContentSize().height());

    tabBar_ = new TabBar;
    tabBar_->setTintColor(UIColorReelcast2Styling::blueReelcast());
    // Each item's tag is its Tab value, so item->tag() and itemWithTag(tabChoice_) map directly
    // onto tabChoice_.
    tabBar_->setItems({new TabBarItem(QStringLiteral("Bandwidth"), Image::named(QStringLiteral("Quality.png")), TabBandwidth),
                       new TabBarItem(QStringLiteral("Advanced"), Image::named(QStringLiteral("Advanced.png")), TabAdvanced),
                       new TabBarItem(QStringLiteral("Subtitles"), Image::named(QStringLiteral("Subtitle.png")), TabSubtitles),
                       new TabBarItem(QStringLiteral("Audio track"), Image::named(QStringLiteral("AudioTrack.png")), TabAudio)});
    tabBar_->setSelectionBlock([this](TabBarItem *item) { tabSelected(item); });
    tabBar_->setFixedHeight(tabBarHeight);

    // Top to bottom: title and length, buttons, headings, wheels, stretch, tab bar. The stretch
    // takes any spare height, which keeps the tab bar at the bottom and the wheels right under
    // their headings.
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, margin, 0, 0);
    column->setSpacing(0);
    // Lambda run in place to wrap the text squeezer in a row with side margins.
    auto *padded = [](QWidget *view) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(margin, 0, margin, 0);
        row->addWidget(view);
        return row;
    }(textSqueezer);
    column->addLayout(padded);
    column->addSpacing(margin);
    auto *buttonsRow = new QHBoxLayout;
    buttonsRow->setContentsMargins(margin, 0, margin, 0);
    buttonsRow->addWidget(buttonsSqueezer);
    column->addLayout(buttonsRow);
    column->addSpacing(margin);
    column->addWidget(headings_);
    // The wheel keeps its own height (less where the window has no room for it), right under the
    // buttons and its headings: a taller one would only add empty wheel above the first row and
    // below the last.
    picker_->setMaximumHeight(picker_->intrinsicContentSize().height());
    column->addWidget(picker_);
    column->addStretch(1);
    column->addWidget(tabBar_);
    setView(root);

    // Done leaves the screen through close(), the same path as cancel and start.
    navigationItem()->setLeftBarButtonItem(
        new BarButtonItem(BarButtonItem::SystemItem::Done, this, [this] { close(); }, this));
    // The headings follow the wheels across the picker's width.
    picker_->installEventFilter(this);
}

void PlayViewController::viewWillAppear(bool animated)
{
    Screen::viewWillAppear(animated);
    QSAnalytics::trackScreen(QStringLiteral("PlayViewController"));
    // A new visit waits on no conversion, so until Watch is pressed videoQueued ignores queue
    // replies.
    haveStartedConversion_ = false;
    // Presets are reloaded before the wheels are reloaded, so the row counts come from the fresh
    // preset lists.
    presets().reloadPresets();
    picker_->reloadAllComponents();
    titleLabel_->setText(name_);
    // Cleared so that updateForMovieInfo sees a change and fades the length in again; it animates
    // only when the text differs.
    length_->setText(QString());
    tabBar_->setSelectedItem(tabBar_->itemWithTag(tabChoice_));
    // Selects the stored rows first; updateForMovieInfo then rebuilds the track lists and
    // reselects again if a track tab is showing.
    updateForMode();
    updateForMovieInfo();
}

void PlayViewController::viewWillDisappear(bool animated)
{
    Screen::viewWillDisappear(animated);
    // This also removes the per-file info observer, so info notifications are not heard again
    // until the next setupWithBrowseItem.
    cleanUp();
}

void PlayViewController::setupWithBrowseItem(const BrowseItem &item)
{
    // Drops the previous file's observer before one is added below, so only one is ever
    // registered.
    NSNotificationCenterQS::removeObserver(fileObservers_.get());
    path_ = item.pathForPlayVC();
    type_ = QStringLiteral("file");
    name_ = item.name();
    // The row indexes belong to the previous file's track lists, so they start again at Defaults.
    subtitleRow_ = 0;
    audioRow_ = 0;
    const std::shared_ptr<Remote> remote = currentRemote();
    // Info is requested only when the remote has none stored for this path.
    if (remote && remote->infoForMoviePath(path_).isEmpty()) {
        QSLogInfo("requesting info for setup");
        remote->getInfo(path_);
    }
    // The stored mode is always 0 or 1, so a new file opens on Bandwidth or Advanced, never on a
    // track tab.
    tabChoice_ = int(NSUserDefaultsQS::integerForKey(PresetModeKey));
    // Before the view exists these are applied by viewWillAppear instead.
    if (isViewLoaded()) {
        tabBar_->setSelectedItem(tabBar_->itemWithTag(tabChoice_));
        titleLabel_->setText(name_);
    }
    NotificationCenter::defaultCenter().addObserver(fileObservers_.get(), GotMovieInfoNotification,
                                                    [this](const Notification &) { updateForMovieInfo(); });
    // Run once now, so that info the remote already holds shows without waiting for a
    // notification.
    updateForMovieInfo();
}

QVariantMap PlayViewController::currentInfo() const
{
    const std::shared_ptr<Remote> remote = currentRemote();
    return remote ? remote->infoForMoviePath(path_) : QVariantMap();
}

QString PlayViewController::lengthText(double seconds)
{
    // Written as a negation so that NaN also gives empty. Minutes are truncated: 150 s gives "2
    // minutes", 60 to 119 s gives "1 minute", 59.9 s gives "".
    if (!(seconds >= 60))
        return {};
    const qint64 minutes = qint64(seconds / 60);
    return qsFormat(QStringLiteral("%ld %@"), minutes,
                    minutes == 1 ? QStringLiteral("minute") : QStringLiteral("minutes"));
}

void PlayViewController::updateForMovieInfo()
{
    const QVariantMap info = currentInfo();
    const QVariantList subtitles = info.value(QStringLiteral("tracks-subtitle")).toList();
    const QVariantList audio = info.value(QStringLiteral("tracks-audio")).toList();
    if (isViewLoaded()) {
        const QString length = lengthText(info.value(QStringLiteral("duration")).toDouble());
        // Skipping unchanged text keeps a repeated info post from fading the label out and in
        // again.
        if (!length.isEmpty() && length != length_->text()) {
            length_->setText(length);
            length_->setAlpha(0);
            // The animation can outlive the label, so each step checks that it still exists.
            QPointer<Label> label(length_);
            Animations::animate(length_, 0.0, 1.0, 0.2, [label](const QVariant &alpha) {
                if (label)
                    label->setAlpha(alpha.toDouble());
            });
        }
        // Subtitles get a badge for any number of tracks; audio gets one only from two tracks up,
        // the same threshold used for its list below.
        tabBar_->itemWithTag(TabSubtitles)
            ->setBadgeValue(subtitles.isEmpty() ? QString() : qsFormat(QStringLiteral("%ld"), qint64(subtitles.size())));
        tabBar_->itemWithTag(TabAudio)
            ->setBadgeValue(audio.size() < 2 ? QString() : qsFormat(QStringLiteral("%ld"), qint64(audio.size())));
    }

    // Audio is Defaults alone unless there are two or more tracks: three tracks give four rows.
    audioChoices_ = {defaultChoice()};
    if (audio.size() >= 2) {
        for (const QVariant &entry : audio) {
            const QVariantMap track = entry.toMap();
            auto choice = std::make_shared<Params>();
            choice->setAudioTrackString(trackNumber(track));
            choice->setSetDescription(track.value(QStringLiteral("Language")).toString());
            choice->setGoodFor(qsFormat(QStringLiteral("Track: %@"), track.value(QStringLiteral("track")).toString()));
            audioChoices_ << choice;
        }
    }
    auto disable = std::make_shared<Params>();
    disable->setSubtitles(false);
    disable->setSetDescription(QStringLiteral("Disable"));
    disable->setGoodFor(QStringLiteral("Disable subtitles"));
    // Subtitles always offer Defaults and Disable, then one row per track: two tracks give four
    // rows.
    subtitleChoices_ = {defaultChoice(), disable};
    for (const QVariant &entry : subtitles) {
        const QVariantMap track = entry.toMap();
        auto choice = std::make_shared<Params>();
        choice->setSubtitleTrackString(trackNumber(track));
        choice->setSubtitles(true);
        choice->setSetDescription(track.value(QStringLiteral("Language")).toString());
        choice->setGoodFor(qsFormat(QStringLiteral("%@: %@"), QStringLiteral("Track"),
                                    track.value(QStringLiteral("track")).toString()));
        subtitleChoices_ << choice;
    }
    // Keeps the chosen rows inside the new lists: with row 3 chosen and new info listing one
    // track, there are three rows, so the row becomes 2.
    subtitleRow_ = qBound(0, subtitleRow_, int(subtitleChoices_.size()) - 1);
    audioRow_ = qBound(0, audioRow_, int(audioChoices_.size()) - 1);
    // Only the track tabs show these lists, so only they need their wheel reloaded and reselected.
    if (isViewLoaded() && (tabChoice_ == TabSubtitles || tabChoice_ == TabAudio))
        updateForMode();

    // Retries once a second while no info has arrived, unless a conversion is being waited on. At
    // most one timer is pending, and it is one-shot and clears itself, so a later empty update can
    // schedule the next one.
    if (info.isEmpty() && !haveStartedConversion_ && !delayedInfoRequestTimer_) {
        QPointer<PlayViewController> self(this);
        delayedInfoRequestTimer_ = NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(1.0, [self] {
            if (!self)
                return;
            QSLogInfo("requesting info for 1 second update");
            self->delayedInfoRequestTimer_.reset();
            if (const std::shared_ptr<Remote> remote = currentRemote())
                remote->getInfo(self->path_);
        }, false);
    }
}

// Only the two quality tabs are saved as the mode; a track tab is not remembered for the next
// file.
void PlayViewController::tabSelected(TabBarItem *item)
{
    if (item->tag() == TabBandwidth || item->tag() == TabAdvanced)
        NSUserDefaultsQS::setInteger(item->tag(), PresetModeKey);
    tabChoice_ = item->tag();
    updateForMode();
}

void PlayViewController::updateForMode()
{
    if (!isViewLoaded())
        return;
    // Reloaded first because the component and row counts depend on tabChoice_.
    picker_->reloadAllComponents();
    switch (tabChoice_) {
    case TabBandwidth:
        // The quality tabs restore the rows saved in user defaults, clamped to the current preset
        // counts; the track tabs restore the rows kept in memory. The default case is the Audio
        // tab.
        picker_->selectRow(storedRow(SimpleChoiceKey, int(presets().simplifiedPresets().size())), 0);
        break;
    case TabAdvanced:
        picker_->selectRow(storedRow(AdvancedWidthKey, int(presets().widthPresets().size())), 0);
        picker_->selectRow(storedRow(AdvancedVideoKey, int(presets().videoBitratePresets().size())), 1);
        picker_->selectRow(storedRow(AdvancedAudioKey, int(presets().audioPresets().size())), 2);
        break;
    case TabSubtitles:
        picker_->selectRow(subtitleRow_, 0);
        break;
    default:
        picker_->selectRow(audioRow_, 0);
        break;
    }
    // The component count may have changed, so headings are shown or hidden and re-centred.
    layoutPickerLabels();
}

void PlayViewController::layoutPickerLabels()
{
    const bool advanced = tabChoice_ == TabAdvanced;
    for (int i = 0; i < pickerLabels_.size(); ++i) {
        InsetLabel *label = pickerLabels_[i];
        label->setVisible(advanced);
        if (!advanced)
            continue;
        // Each over the middle of its wheel.
        const int centre = picker_->x() + picker_->selectionRect(i).center().x() - headings_->x();
        label->setGeometry(centre - labelWidth / 2, 0, labelWidth, headings_->height());
    }
}

bool PlayViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Resizing moves the wheels' centres, so the headings are re-centred; the event is still
    // passed on.
    if (watched == picker_ && event->type() == QEvent::Resize)
        layoutPickerLabels();
    return Screen::eventFilter(watched, event);
}

int PlayViewController::numberOfComponents(PickerView *)
{
    // Three wheels on Advanced (width, video bitrate, audio bitrate), one on every other tab.
    return tabChoice_ == TabAdvanced ? 3 : 1;
}

int PlayViewController::numberOfRowsInComponent(PickerView *, int component)
{
    switch (tabChoice_) {
    case TabBandwidth:
        return int(presets().simplifiedPresets().size());
    case TabAdvanced:
        // On Advanced, component 0 is width and 1 is video bitrate; any other component reads the
        // audio presets.
        return int((component == 0   ? presets().widthPresets()
                    : component == 1 ? presets().videoBitratePresets()
                                     : presets().audioPresets())
                       .size());
    case TabSubtitles:
        return int(subtitleChoices_.size());
    default:
        return int(audioChoices_.size());
    }
}

int PlayViewController::widthForComponent(PickerView *, int)
{
    return tabChoice_ == TabAdvanced ? advancedWidth : simpleWidth;
}

int PlayViewController::rowHeightForComponent(PickerView *, int)
{
    return rowHeight;
}

QString PlayViewController::titleForRow(PickerView *, int row, int component)
{
    std::shared_ptr<Params> entry;
    switch (tabChoice_) {
    case TabBandwidth:
        // value() gives a null entry for an out-of-range row, which leaves the title empty.
        entry = presets().simplifiedPresets().value(row);
        break;
    case TabAdvanced:
        entry = (component == 0   ? presets().widthPresets()
                 : component == 1 ? presets().videoBitratePresets()
                                  : presets().audioPresets())
                    .value(row);
        break;
    case TabSubtitles:
        entry = subtitleChoices_.value(row);
        break;
    default:
        entry = audioChoices_.value(row);
        break;
    }
    return entry ? entry->setDescription() : QString();
}

QWidget *PlayViewController::viewForRow(PickerView *picker, int row, int component, QWidget *reusing)
{
    // A reused row view is kept only if it is a VidPickerView; otherwise a new one is made and
    // sized to the row.
    auto *view = qobject_cast<VidPickerView *>(reusing);
    if (!view)
        view = new VidPickerView;
    view->resize(picker->rowSizeForComponent(component));
    QString detail;
    switch (tabChoice_) {
    case TabBandwidth:
        if (const std::shared_ptr<Params> preset = presets().simplifiedPresets().value(row)) {
            detail = qsFormat(QStringLiteral("%@\n%@: %@ px, %@: %@ Kbps"), preset->goodFor(), QStringLiteral("Width"),
                              preset->widthString(), QStringLiteral("Video bitrate"), preset->videoBitrateString());
        }
        break;
    case TabAdvanced:
        if (component == 0) {
            const std::shared_ptr<Params> preset = presets().widthPresets().value(row);
            // A width preset of 0 gets no pixel line.
            if (preset && preset->width() != 0)
                detail = qsFormat(QStringLiteral("%@ pixels\n"), preset->widthString());
        } else if (component == 1) {
            if (const std::shared_ptr<Params> preset = presets().videoBitratePresets().value(row))
                detail = qsFormat(QStringLiteral("%@ Kbps\n"), preset->videoBitrateString());
        } else if (const std::shared_ptr<Params> preset = presets().audioPresets().value(row)) {
            detail = qsFormat(QStringLiteral("%@ Kbps\n"), preset->audioBitrateString());
        }
        break;
    case TabSubtitles:
        if (const std::shared_ptr<Params> choice = subtitleChoices_.value(row))
            detail = choice->goodFor();
        break;
    default:
        if (const std::shared_ptr<Params> choice = audioChoices_.value(row))
            detail = choice->goodFor();
        break;
    }
    // The main text comes from titleForRow, so both the plain-title and the view paths show the
    // same description.
    view->main()->setText(titleForRow(picker, row, component));
    view->detail()->setText(detail);
    return view;
}

void PlayViewController::didSelectRow(PickerView *, int row, int component)
{
    switch (tabChoice_) {
    case TabBandwidth:
        // Quality choices are saved at once and read back by updateForMode via storedRow, so they
        // carry over to the next file; track rows live only in memory and are reset by
        // setupWithBrowseItem.
        NSUserDefaultsQS::setInteger(row, SimpleChoiceKey);
        break;
    case TabAdvanced:
        NSUserDefaultsQS::setInteger(row, component == 0 ? AdvancedWidthKey : component == 1 ? AdvancedVideoKey : AdvancedAudioKey);
        break;
    case TabSubtitles:
        subtitleRow_ = row;
        break;
    default:
        audioRow_ = row;
        break;
    }
}

void PlayViewController::createVideo()
{
    // The HUD goes up before the request so that the wait is visible; its cancel reaches
    // hudDidCancel.
    hud_ = CancellableProgressHUD::showHUDAddedTo(view(), true);
    hud_->setAllowsCancelation(true);
    hud_->setDelegate(this);
    hud_->setLabelText(QStringLiteral("Hold tight..."));
    hud_->setDetailsLabelText(QStringLiteral("Your movie should start shortly."));
    // checkRecents finds the job by this id. With no remote the id is empty.
    queuedId_ = sendMovieToRemote();
    QSLogInfo("got queued id: %@", queuedId_);
    RemoteMovie::setCreationDateForClientId(queuedId_);
    // Starts the poll and sets haveStartedConversion_, which videoQueued requires before it
    // handles a success reply.
    startRecentWatcher(true);
}

void PlayViewController::copyToDevice()
{
    const std::shared_ptr<Remote> remote = currentRemote();
    const QString clientId = sendMovieToRemote();
    if (remote && !clientId.isEmpty()) {
        RemoteMovie::setCreationDateForClientId(clientId);
        // The helper's list names the job once it runs; the remote starts the copy then.
        remote->addMovieToCopyQueue(clientId);
    }
    // Closes whether or not anything was queued. No poll is started, so haveStartedConversion_
    // stays false and a later success reply is ignored.
    close();
}

QString PlayViewController::sendMovieToRemote()
{
    auto extra = std::make_shared<Params>();
    // Only an audio row with a track string adds one, so Defaults leaves the audio track to the
    // helper.
    if (const std::shared_ptr<Params> audio = audioChoices_.value(audioRow_); audio && !audio->audioTrackString().isEmpty())
        extra->setAudioTrackString(audio->audioTrackString());
    // Defaults adds nothing; Disable sets subtitles off with no track; a track row sets that track
    // with subtitles on.
    if (const std::shared_ptr<Params> subtitle = subtitleChoices_.value(subtitleRow_)) {
        if (!subtitle->subtitleTrackString().isEmpty()) {
            extra->setSubtitleTrackString(subtitle->subtitleTrackString());
            extra->setSubtitles(true);
        }
        if (!subtitle->subtitles())
            extra->setSubtitles(false);
    }
    const std::shared_ptr<Remote> remote = currentRemote();
    return remote ? remote->queueVideo(path_, type_, name_, extra) : QString();
}

void PlayViewController::startRecentWatcher(bool start)
{
    // Any running poll is stopped first, so there is never more than one repeating timer.
    if (startMovieTimer_) {
        startMovieTimer_->invalidate();
        startMovieTimer_.reset();
    }
    if (start) {
        QPointer<PlayViewController> self(this);
        startMovieTimer_ = NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(PollSeconds, [self] {
            if (self)
                self->checkRecents();
        }, true);
    }
    // Mirrors whether the poll is running; cleanUp clears it through this call.
    haveStartedConversion_ = start;
}

void PlayViewController::checkRecents()
{
    const std::shared_ptr<Remote> remote = currentRemote();
    if (!remote)
        return;
    // The job is looked up by the id saved in createVideo; until it is listed the poll simply logs
    // and waits.
    const auto movie = std::dynamic_pointer_cast<RemoteMovie>(remote->movieWithClientId(queuedId_));
    if (!movie) {
        QSLogInfo("no remote movie matching id: %@", queuedId_);
    } else {
        const QString presetText = movie->params() ? movie->params()->setDescription() : QString();
        switch (movie->status()) {
        case Movie::StatusInitialising:
            QSLogInfo("initialising");
            break;
        case Movie::StatusInProgress:
            // A job in progress plays once enough is converted: 12 s processed waits, 21 s starts.
            if (movie->processedSeconds() >= StartAfterSeconds)
                startMovie(presetText, [movie] { movie->play(); });
            break;
        case Movie::StatusReady:
            startMovie(presetText, [movie] { movie->play(); });
            break;
        case Movie::StatusFailed:
            // The poll is stopped before the alert, so a failed job is reported only once.
            cleanUp();
            showVideoError(QStringLiteral("VLC couldn't process this movie. Sorry."));
            QSAnalytics::logEvent(QStringLiteral("failedMovie"), {{QStringLiteral("set"), presetText}});
            break;
        default:
            break;
        }
    }
    // Fresh status for the next step; a request still on its way is left to finish.
    MovieListPoll::updateUnlessInFlight(*remote);
}

void PlayViewController::startMovie(const QString &presetText, const std::function<void()> &play)
{
    // Stops the poll so the movie cannot be started a second time on the next tick.
    cleanUp();
    // The queue alert would cover the movie, and its button would close whatever is shown then.
    if (const auto alert = queuedAlert_.lock())
        alert->dismissWithoutActionAnimated(false);
    QSLogInfo("start playing");
    QSAnalytics::logEvent(QStringLiteral("startMovie"), {{QStringLiteral("set"), presetText}});
    // The screen is dismissed before play runs.
    close();
    play();
}

void PlayViewController::videoQueued(const QVariantMap &reply)
{
    if (reply.value(QStringLiteral("result")).toString() == QLatin1String("movie queued")) {
        // Only the reply to a conversion this screen is waiting on: a late one, after the wait
        // was cancelled or the movie started, must not close whatever is on screen now.
        if (!haveStartedConversion_)
            return;
        // The HUD gives way to the alert; polling continues behind it, and startMovie dismisses
        // the alert when playback begins.
        if (hud_)
            hud_->hideHUD(true);
        QPointer<PlayViewController> self(this);
        auto alert = QSBlockAlertView::alertWithTitle(QStringLiteral("Your movie has been added to the queue."),
                                                      QStringLiteral("It will start processing shortly."),
                                                      QStringLiteral("Ok"), [self] {
            if (self)
                self->close();
        });
        // Kept weakly so that the alert's own lifetime is not extended by the screen.
        queuedAlert_ = alert;
        alert->show();
    } else if (const QString error = reply.value(QStringLiteral("errorMessage")).toString(); !error.isEmpty()) {
        // A refusal reaches the user wherever they are: a "Copy to" closed this screen at once.
        startRecentWatcher(false);
        showVideoError(error);
    }
}

void PlayViewController::showVideoError(const QString &text)
{
    // The alert is shown first, then any HUD is hidden.
    QSBlockAlertView::alertWithTitle(QStringLiteral("Unable to create video..."), text, QStringLiteral("Ok"))->show();
    if (hud_)
        hud_->hideHUD(true);
}

void PlayViewController::hudDidCancel()
{
    // cleanUp clears haveStartedConversion_, so a queue reply that arrives later is ignored.
    cleanUp();
    close();
    QSAnalytics::logEvent(QStringLiteral("cancelledWait"));
}

void PlayViewController::cleanUp()
{
    // Stops the poll and clears the waiting flag before the HUD is hidden without animation.
    startRecentWatcher(false);
    if (hud_)
        hud_->hideHUD(false);
    NSNotificationCenterQS::removeObserver(fileObservers_.get());
    // A pending info retry is cancelled so that it does not fire for a file that is no longer
    // shown.
    if (delayedInfoRequestTimer_) {
        delayedInfoRequestTimer_->invalidate();
        delayedInfoRequestTimer_.reset();
    }
}

void PlayViewController::close()
{
    // The browser's stack was presented: dismiss the presented screen this one sits in.
    for (Screen *screen = this; screen; screen = screen->parentScreen()) {
        if (screen->presentingScreen()) {
            screen->dismissScreen(true);
            return;
        }
    }
}
