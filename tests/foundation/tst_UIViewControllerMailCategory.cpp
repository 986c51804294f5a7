/*
 * Checks how sendEmailTo routes a mail: to the recording composer when it is available, otherwise
 * as a mailto: URL handed to the recording URL opener, and which alert the recording presenter
 * gets for each composer result or for a failed open. Each test creates the recording objects it
 * needs before the call and reads their recorded lists afterwards. Row values are fetched by
 * column name, so the names in each _data function must match the QFETCH calls.
 */
#include "foundation/UIViewControllerMailCategory.h"
#include "platform/UserInitiatedScope.h"
#include "support/RecordingAlertPresenter.h"
#include "support/RecordingMailComposer.h"
#include "support/RecordingUrlOpener.h"

#include <QTest>

class TestUIViewControllerMailCategory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void composerGetsTheMail();
    void withoutComposerTheMailAppOpens_data();
    void withoutComposerTheMailAppOpens();
    void mailAppThatCannotOpenIsTold();
    void resultAlerts_data();
    void resultAlerts();
};

void TestUIViewControllerMailCategory::composerGetsTheMail()
{
    RecordingMailComposer composer;
    RecordingUrlOpener opener;
    UIViewControllerMailCategory::sendEmailTo("support@example.com", "Feedback on Reelcast", "<b>Hi</b>", true);
    // A null address still reaches the composer, and the draft then carries an empty recipient
    // list.
    UIViewControllerMailCategory::sendEmailTo(QString(), "No one", "body", false);
    QCOMPARE(composer.drafts.size(), 2);
    QCOMPARE(composer.drafts[0].recipients, QStringList{"support@example.com"});
    QCOMPARE(composer.drafts[0].subject, QString("Feedback on Reelcast"));
    QCOMPARE(composer.drafts[0].body, QString("<b>Hi</b>"));
    QVERIFY(composer.drafts[0].html);
    QVERIFY(composer.drafts[1].recipients.isEmpty());
    QVERIFY(!composer.drafts[1].html);
    QVERIFY(opener.opened.isEmpty());
}

void TestUIViewControllerMailCategory::withoutComposerTheMailAppOpens_data()
{
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    // Expected URLs are fully percent-encoded. In the subject "Hi & bye?" a space becomes %20, &
    // becomes %26 and ? becomes %3F. In the body the newline becomes %0A, # becomes %23, % becomes
    // %25, and ü becomes its two UTF-8 bytes %C3%BC.
    QTest::newRow("no mail program")
        << false << false << "joe@example.com"
        << "mailto:joe%40example.com?subject=Hi%20%26%20bye%3F&body=a%3Db%0Ac%20%23%20100%25%20%C3%BC";
    // With force true the mailto: path is taken even though the composer reports itself available.
    QTest::newRow("forced") << true << true << "joe@example.com"
                            << "mailto:joe%40example.com?subject=Hi%20%26%20bye%3F&body=a%3Db%0Ac%20%23%20100%25%20%C3%BC";
    // A null address leaves nothing between mailto: and the ?.
    QTest::newRow("no address") << false << false << QString()
                                << "mailto:?subject=Hi%20%26%20bye%3F&body=a%3Db%0Ac%20%23%20100%25%20%C3%BC";
}

void TestUIViewControllerMailCategory::withoutComposerTheMailAppOpens()
{
    QFETCH(bool, available);
    QFETCH(bool, force);
    QFETCH(QString, address);
    QFETCH(QString, expected);
    RecordingMailComposer composer;
    composer.available = available;
    RecordingUrlOpener opener;
    UserInitiatedScope scope; // a button's closure
    UIViewControllerMailCategory::sendEmailTo(address, "Hi & bye?", "a=b\nc # 100% \u00fc", false, force);
    QVERIFY(composer.drafts.isEmpty());
    QCOMPARE(opener.opened.size(), 1);
    // FullyEncoded is compared so that the exact escaping must match, not a decoded form.
    QCOMPARE(opener.opened[0].toString(QUrl::FullyEncoded), expected);
}

void TestUIViewControllerMailCategory::mailAppThatCannotOpenIsTold()
{
    RecordingAlertPresenter presenter;
    RecordingMailComposer composer;
    composer.available = false;
    RecordingUrlOpener opener;
    opener.openResult = false; // no program takes mailto: links
    UserInitiatedScope scope;
    // The open is still attempted once, and its false result is what brings up the alert.
    UIViewControllerMailCategory::sendEmailTo("joe@example.com", "s", "b", false);
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(presenter.alertShows.size(), 1);
    QCOMPARE(presenter.alertShows[0].title, QString("Sorry!"));
    QCOMPARE(presenter.alertShows[0].message, QString("This device is not configured to send email"));
    QCOMPARE(presenter.alertShows[0].buttonTitles, QStringList{"Ok"});
}

void TestUIViewControllerMailCategory::resultAlerts_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    // A null QString in the message column marks a result that must show no alert. resultAlerts
    // tests isNull, so an empty "" would not count as no alert.
    QTest::newRow("cancelled") << 0 << QString() << QString();
    QTest::newRow("saved") << 1 << "Email..." << "Email saved";
    QTest::newRow("sent") << 2 << QString() << QString();
    // No mail program took the mail: the user hears so, as when none is set up.
    QTest::newRow("failed") << 3 << "Sorry!" << "This device is not configured to send email";
    QTest::newRow("above 3") << 4 << "Email..." << "Email not sent";
}

void TestUIViewControllerMailCategory::resultAlerts()
{
    QFETCH(int, result);
    QFETCH(QString, title);
    QFETCH(QString, message);
    RecordingAlertPresenter presenter;
    RecordingMailComposer composer;
    // The int column is cast straight to MailComposer::Result, so the row values depend on that
    // enum's numbering. Row 4 checks what a value above 3 gives.
    composer.result = MailComposer::Result(result);
    UIViewControllerMailCategory::sendEmailTo("joe@example.com", "s", "b", false);
    QCOMPARE(composer.drafts.size(), 1);
    // Rows with no message end here: one draft was made and nothing was shown.
    if (message.isNull()) {
        QVERIFY(presenter.alertShows.isEmpty());
        return;
    }
    QCOMPARE(presenter.alertShows.size(), 1);
    QCOMPARE(presenter.alertShows[0].title, title);
    QCOMPARE(presenter.alertShows[0].message, message);
    QCOMPARE(presenter.alertShows[0].buttonTitles, QStringList{"Ok"});
}

// No widgets are made, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestUIViewControllerMailCategory)
#include "tst_UIViewControllerMailCategory.moc"
