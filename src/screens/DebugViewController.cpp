/*
 * Runs a self-test of the local HTTP server and shows the results as a text report. sharedInstance
 * builds the one screen lazily. loadView makes a read-only text box and a Reply button that mails
 * the box's text to feedbackAddress. Each viewWillAppear calls startTest, which clears the box and
 * writes the time, the server, reachability and the address table. It then sends one asynchronous
 * GET per address and appends each answer as it arrives. Answers go through a QPointer, so any
 * that arrive after the screen is deleted are dropped, and setAddressTableForTesting can replace
 * the address table.
 */
#include "screens/DebugViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/NSDataQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/UIDeviceQS.h"
#include "foundation/UIViewControllerMailCategory.h"
#include "foundation/UIViewControllerQS.h"
#include "helperlink/NSURLConnectionQS.h"
#include "helperlink/QSReachabilityChecker.h"
#include "library/server/LocalServerControl.h"
#include "library/server/ReelcastHttpServer.h"
#include "platform/Clock.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

#include <QIcon>
#include <QNetworkRequest>
#include <QVBoxLayout>

QS_DEFINE_LOGGING(DebugViewController, LogLevelDefault)

namespace {
// A function-local static holds the one screen. sharedInstance fills it, and resetForTesting
// deletes and clears it, so the next sharedInstance call builds a fresh screen.
DebugViewController *&instance()
{
    static DebugViewController *screen = nullptr;
    return screen;
}

constexpr int inset = 5;

// Empty by default. While it holds a function, addressTable returns that function's result instead
// of asking the device.
std::function<QList<QPair<QString, QString>>()> &tableForTesting()
{
    static std::function<QList<QPair<QString, QString>>()> table;
    return table;
}
} // namespace

DebugViewController &DebugViewController::sharedInstance()
{
    if (!instance())
        instance() = new DebugViewController;
    return *instance();
}

void DebugViewController::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

QList<QPair<QString, QString>> DebugViewController::addressTable()
{
    if (tableForTesting())
        return tableForTesting()();
    QList<QPair<QString, QString>> table;
    // The wifi entry is added only when the device reports a network address, so without one the
    // table has three entries.
    const QString wifi = UIDeviceQS::wifiIPOrNull();
    if (!wifi.isEmpty())
        table.append({WifiEntry, wifi});
    table.append({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")});
    table.append({QStringLiteral("localhost"), QStringLiteral("localhost")});
    table.append({QStringLiteral("ipv6"), QStringLiteral("[::1]")});
    return table;
}

void DebugViewController::setAddressTableForTesting(std::function<QList<QPair<QString, QString>>()> table)
{
    tableForTesting() = std::move(table);
}

void DebugViewController::loadView()
{
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    UIViewControllerQS::qsDontHideViewUnderNavbar(this);
    outputLabel_ = new QPlainTextEdit(root);
    outputLabel_->setReadOnly(true);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->addWidget(outputLabel_);

    // The button's action holds a QPointer rather than this, so a tap after the screen is gone
    // does nothing.
    QPointer<DebugViewController> self(this);
    // A themed icon is used when the platform has one; otherwise the button falls back to a text
    // title.
    const QIcon replyIcon = QIcon::fromTheme(QStringLiteral("mail-reply-sender"));
    auto *reply = replyIcon.isNull()
                      ? new BarButtonItem(QStringLiteral("Reply"), BarButtonItem::Style::Plain, this,
                                          [self] { if (self) self->email(); }, this)
                      : new BarButtonItem(Image(replyIcon.pixmap(24, 24).toImage()), BarButtonItem::Style::Plain,
                                          this, [self] { if (self) self->email(); }, this);
    navigationItem()->setRightBarButtonItem(reply);
}

void DebugViewController::viewWillAppear(bool animated)
{
    QSRotatingVC::viewWillAppear(animated);
    QSAnalytics::trackScreen(ScreenName);
    startTest();
}

void DebugViewController::addLine(const QString &line)
{
    // Calling view() forces loadView, so outputLabel_ exists even when a line is added before the
    // screen was shown.
    view();
    // Moving the cursor to the end first keeps new lines at the bottom even if the user has
    // clicked elsewhere in the text.
    outputLabel_->moveCursor(QTextCursor::End);
    outputLabel_->insertPlainText(qsFormat("%@\n", line));
}

void DebugViewController::startTest()
{
    view();
    outputLabel_->clear();
    addLine(Clock::current().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")));
    // The probes ask this server on its own port, even when it has gone by the time they are sent:
    // the default port may belong to another program (another Reelcast's server).
    const long port = long(LocalServerControl::startServer()->listeningPort());
    const QString server = LocalServerControl::localhost();
    addLine(QStringLiteral("server ") + server);
    addLine(qsFormat("wifi availablity: %d", int(QSReachabilityChecker::wifiIsAvailable())));
    addLine(qsFormat("net availablity: %d", int(QSReachabilityChecker::internetIsAvailable())));

    // The table is read once and used for both the listing and the probes, so the printed
    // addresses are exactly the ones tested.
    const QList<QPair<QString, QString>> table = addressTable();
    addLine(QStringLiteral("\naddresses:"));
    for (const auto &[name, address] : table)
        addLine(qsFormat("%@ - %@", name, address));
    addLine(QStringLiteral("\nstarting testing"));

    QPointer<DebugViewController> self(this);
    // The loop only queues requests. Answers come back on the main queue in any order, and if the
    // test reruns, answers still pending from the earlier run append to the new report.
    for (const auto &entry : table) {
        const QString address = entry.second;
        // Only the wifi entry gets the loopback note on failure, since the server is not expected
        // to answer at the network address.
        const bool networkAddress = entry.first == WifiEntry;
        // A fresh connection for every probe: a kept-alive one would test nothing.
        QNetworkRequest request(QUrl(qsFormat("http://%@:%ld/test", address, port)));
        request.setRawHeader("Connection", "close");
        NSURLConnectionQS::sendAsynchronousRequest(
            request, NSURLConnectionQS::mainQueue(),
            [self, address, networkAddress](const URLResponse &, const QByteArray &data, const URLError &error) {
                if (!self)
                    return;
                // The body is printed whether or not the request failed, followed by either "no
                // error" or the error text.
                self->addLine(qsFormat("%@ responded : %@", address, NSDataQS::string(data)));
                if (!error.isError())
                    self->addLine(QStringLiteral("no error"));
                else if (networkAddress)
                    self->addLine(error.description + QLatin1Char(' ') + LoopbackOnlyNote);
                else
                    self->addLine(error.description);
            });
    }
}

QString DebugViewController::feedbackAddress()
{
    // A missing or empty setting falls back to DefaultFeedbackAddress.
    const QString address = NSUserDefaultsQS::standardUserDefaults()->stringForKey(FeedbackAddressKey);
    return address.isEmpty() ? DefaultFeedbackAddress : address;
}

void DebugViewController::email()
{
    UIViewControllerMailCategory::sendEmailTo(feedbackAddress(), QStringLiteral("server testing"),
                                              outputLabel_->toPlainText(), false);
}
