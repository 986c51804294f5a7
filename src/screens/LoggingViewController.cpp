/*
 * Runs the log debugging screen. loadView builds a level control and two buttons whose callbacks
 * hold a QPointer to the screen. The level control maps its segment to a mask through
 * maskForSegment, and changeLogLevel applies that mask to every listed LogChannel. Each appearance
 * sets the control back from the current level through segmentForLevel. The two buttons find the
 * log file through logPath. One pushes the shared web view onto the enclosing navigation stack,
 * and the other mails the file as an attachment, or as its newest part in the body when files
 * can't be attached.
 */
#include "screens/LoggingViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QS_Logging.h"
#include "foundation/UIButtonQS.h"
#include "foundation/UIControlQSBlockButton.h"
#include "foundation/UIDeviceQS.h"
#include "foundation/UIViewControllerMailCategory.h"
#include "foundation/UIViewControllerQS.h"
#include "platform/LogChannel.h"
#include "platform/LogFileManager.h"
#include "platform/MailComposer.h"
#include "platform/Paths.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "screens/WebViewController.h"
#include "screens/shell/QSNavigationController.h"

#include <QFile>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

QS_DEFINE_LOGGING(LoggingViewController, LogLevelDefault)

namespace {
// The pointer lives in a function-local static, so sharedInstance can create the screen lazily.
// resetForTesting deletes it and nulls the same slot, so the next sharedInstance call builds a
// fresh screen.
LoggingViewController *&instance()
{
    static LoggingViewController *screen = nullptr;
    return screen;
}

constexpr int margin = 20;
// Texts on the grey ground and on the white buttons, dark enough to read.
const QColor darkText(30, 30, 30);
const QColor buttonTitle(0, 88, 190);
const QColor paleButtonTitle(0, 88, 190, 77);
// Indexed by segment: Off gives 0 and All gives 31. segmentForLevel does not invert this table
// exactly; it reads the level's flags.
const int segmentMasks[] = {0, 1, 3, 7, 31};
constexpr int segmentCount = int(std::size(segmentMasks));

// Returns at most size bytes from the end of the file, or an empty array when it can't be opened.
// For example, a 300 KiB file with a 256 KiB limit is read from offset 44 KiB onward.
QByteArray newestPart(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > size)
        file.seek(file.size() - size);
    return file.read(size);
}
} // namespace

LoggingViewController &LoggingViewController::sharedInstance()
{
    if (!instance())
        instance() = new LoggingViewController;
    return *instance();
}

void LoggingViewController::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

int LoggingViewController::maskForSegment(int segment)
{
    // Out-of-range indexes, such as -1 for no selection, fall back to LogLevelDefault instead of
    // reading past the table.
    return segment >= 0 && segment < segmentCount ? segmentMasks[segment] : LogLevelDefault;
}

int LoggingViewController::segmentForLevel(int level)
{
    const int flags[] = {LogFlagError, LogFlagWarning, LogFlagInfo, LogFlagDebug, LogFlagVerbose};
    // The last matching flag wins, so position ends at the highest set flag. For example, a level
    // with the error and info flags gives 3, and verbose alone gives 5, which is capped to 4.
    int position = 0;
    for (int i = 0; i < int(std::size(flags)); ++i) {
        if (level & flags[i])
            position = i + 1;
    }
    // Debug and verbose both show on the last segment, which sets them both.
    return std::min(position, segmentCount - 1);
}

QString LoggingViewController::logPath()
{
    // The running file logger's manager is preferred. Without one, a new manager over the logs
    // folder still finds files from earlier runs.
    std::shared_ptr<LogFileManager> manager;
    if (auto logger = QS_Logging::fileLogger())
        manager = logger->logFileManager();
    if (!manager)
        manager = std::make_shared<LogFileManager>(Paths::logsDir());
    const QStringList files = manager->sortedLogFilePaths();
    // Takes the first entry of the manager's sorted list; a null string when there are no files,
    // which both callers test for.
    return files.isEmpty() ? QString() : files.first();
}

void LoggingViewController::loadView()
{
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    root->setBackgroundColor(Qt::gray);
    UIViewControllerQS::qsDontHideViewUnderNavbar(this);
    setTitle(QStringLiteral("Logging"));
    // Each callback tests this guard, so a tap or value change after the screen is deleted does
    // nothing.
    QPointer<LoggingViewController> self(this);

    auto *levelLabel = new Label(QStringLiteral("Log level"), root);
    levelLabel->setTextColor(darkText);
    logLevelControl_ = new SegmentedControl(
        {QStringLiteral("Off"), QStringLiteral("Error"), QStringLiteral("Warning"), QStringLiteral("Info"),
         QStringLiteral("All")},
        root);
    logLevelControl_->setValueChanged([self] { if (self) self->changeLogLevel(); });

    // Takes a member-function pointer, so one builder wires each button to its own action through
    // the same guarded tap block.
    auto makeButton = [root, self](const QString &title, void (LoggingViewController::*action)()) {
        auto *button = new Button(title, root);
        UIButtonQS::useWhiteStyle(button);
        // Filled white with a dark blue title, as the level control's segments are: the tint's
        // pale blue on the grey would hardly read.
        button->setBackgroundColor(Qt::white);
        button->setTitleColor(buttonTitle);
        button->setTitleColor(paleButtonTitle, Control::Highlighted);
        button->setMinimumSize(120, 44);
        UIControlQSBlockButton::setTapBlock(button, [self, action] {
            if (self)
                (self->*action)();
        });
        return button;
    };
    viewLogButton_ = makeButton(QStringLiteral("View log"), &LoggingViewController::viewLog);
    sendLogButton_ = makeButton(QStringLiteral("Send log"), &LoggingViewController::sendLog);

    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(margin / 2);
    layout->addWidget(levelLabel);
    layout->addWidget(logLevelControl_);
    layout->addSpacing(margin);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(margin);
    buttons->addWidget(viewLogButton_);
    buttons->addWidget(sendLogButton_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

void LoggingViewController::viewWillAppear(bool animated)
{
    Screen::viewWillAppear(animated);
    QSAnalytics::trackScreen(ScreenName);
    prepareView();
}

void LoggingViewController::prepareView()
{
    QSLogError("--Logging setting--");
    QSLogError("current logging %d", logLevel());
    // The result of view() is discarded; the call comes before logLevelControl_, which loadView
    // creates, is used.
    view();
    logLevelControl_->setSelectedSegmentIndex(segmentForLevel(logLevel()));
}

void LoggingViewController::changeLogLevel()
{
    // Every listed channel gets the same mask, so per-channel levels set elsewhere are
    // overwritten.
    const int mask = maskForSegment(logLevelControl_->selectedSegmentIndex());
    QSLogError("setting logging level to %ld", long(mask));
    const QList<LogChannel *> channels = LogChannel::listedChannels();
    QStringList names;
    for (const LogChannel *channel : channels)
        names << channel->name();
    QSLogError("registered classes: %@", names.join(QStringLiteral(", ")));
    for (LogChannel *channel : channels) {
        QSLogError("updating class: %@", channel->name());
        channel->setLevel(mask);
    }
}

void LoggingViewController::viewLog()
{
    auto *nav = ancestorScreen<QSNavigationController>();
    // Without an enclosing navigation controller there is nowhere to push the web view, so the tap
    // only logs.
    if (!nav) {
        QSLogInfo("no navigation stack to show the log in");
        return;
    }
    WebViewController &web = WebViewController::sharedInstance();
    web.setRequiresScrollToBottom(true);
    const QString path = logPath();
    // With no log file, the shared web view is still pushed but keeps whatever it last loaded.
    if (!path.isEmpty())
        web.loadFromPath(path);
    nav->pushViewController(&web, true, 1);
}

QString LoggingViewController::attachmentCopy(const QString &path)
{
    QFile source(path);
    // Reads the whole file into memory and hands the bytes over under the name "log". A file that
    // can't be opened gives a null path, which leaves the draft without an attachment.
    return source.open(QIODevice::ReadOnly) ? SupportMail::attachmentFile(QStringLiteral("log"), source.readAll())
                                            : QString();
}

void LoggingViewController::sendLog()
{
    MailComposer &composer = MailComposer::current();
    // Checked before building the draft, so no copy of the log is made when mail can't be sent.
    if (!composer.canSendMail()) {
        QSBlockAlertView::alertWithTitle(QStringLiteral("Sorry!"), QStringLiteral("This device is not configured to send email"),
                                         QStringLiteral("Ok"))
            ->show();
        return;
    }
    MailDraft draft;
    draft.recipients = {logAddress()};
    draft.subject = qsFormat("debug log for %@", UIDeviceQS::appName());
    draft.body = qsFormat("Details of problem:\n\n\n\n\n\n%@", UIDeviceQS::appInfo(additionalHelperInfo_));
    const QString path = logPath();
    if (!path.isEmpty()) {
        if (composer.canAttachFiles())
            draft.attachmentPath = attachmentCopy(path);
        else
            draft.body += QStringLiteral("\n\n--log--\n") + QString::fromUtf8(newestPart(path, maxLogInBody));
    }
    composer.compose(draft, [](MailComposer::Result result, const QString &error) {
        UIViewControllerMailCategory::mailComposeController(result, error);
    });
}
