/*
 * Checks how DesktopUrlOpener decides whether a URL has a handler, by pointing it at a shell
 * script named xdg-mime that the test writes into a temporary directory. The script appends its
 * third argument to a file named asked beside itself, exits with 1 unless it was called as query
 * default, and prints a desktop entry for two scheme handlers only. Each canOpenUrl row deletes
 * that record first, so the test can tell which MIME type was queried, or that no query was made
 * at all. The canOpenUrlLater tests reuse the same rows to check that the callback fires exactly
 * once, and only after the call returns when a query is made.
 */
#include "platform/DesktopUrlOpener.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// canOpenUrl() over a stand-in xdg-mime that knows a handler for "reelcastpaid" and "https" only,
// and records each MIME type it is asked about. openUrl() is never called: it would start a browser.
class TestDesktopUrlOpener : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void canOpenUrl_data();
    void canOpenUrl();
    void missingXdgMimeMeansNoHandler();
    void answerLaterDoesNotHoldUpTheCaller_data();
    void answerLaterDoesNotHoldUpTheCaller();
    void answerLaterGivesUpAfterTwoSeconds();

private:
    // Lives for the whole test case, so the script and its record file stay in place across all
    // test functions.
    QTemporaryDir dir_;
    QString program_;
};

void TestDesktopUrlOpener::initTestCase()
{
    QVERIFY(dir_.isValid());
    program_ = dir_.filePath("xdg-mime");
    QFile script(program_);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The record goes next to the script through dirname of $0, and the script appends to it. An
    // unknown MIME type matches no case branch, so the script prints nothing and still exits 0;
    // the unregistered row therefore expects false from empty output.
    script.write("#!/bin/sh\n"
                 "printf '%s\\n' \"$3\" >> \"$(dirname \"$0\")/asked\"\n"
                 "[ \"$1 $2\" = 'query default' ] || exit 1\n"
                 "case \"$3\" in\n"
                 "  x-scheme-handler/reelcastpaid) echo reelcastpaid.desktop ;;\n"
                 "  x-scheme-handler/https) echo firefox.desktop ;;\n"
                 "esac\n");
    script.close();
    // The owner execute bit lets the opener start the file as a program.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestDesktopUrlOpener::canOpenUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QString>("asked");
    QTest::newRow("registered edition") << "reelcastpaid://transfer" << true << "x-scheme-handler/reelcastpaid";
    QTest::newRow("unregistered edition") << "reelcastfree://transfer" << false << "x-scheme-handler/reelcastfree";
    QTest::newRow("https") << "https://example.com/" << true << "x-scheme-handler/https";
    // A path without a scheme expects no query: the empty asked value makes canOpenUrl check that
    // no record file was created.
    QTest::newRow("no scheme") << "/tmp/x" << false << "";
}

void TestDesktopUrlOpener::canOpenUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, asked);
    // Removing the record first leaves readAll with only this row's queries.
    QFile::remove(dir_.filePath("asked"));
    DesktopUrlOpener opener(program_);
    QTEST(opener.canOpenUrl(QUrl(url)), "handled");
    QFile record(dir_.filePath("asked"));
    if (asked.isEmpty()) {
        QVERIFY(!record.exists());
    } else {
        QVERIFY(record.open(QIODevice::ReadOnly));
        // Exactly one line, so one canOpenUrl call makes one query.
        QCOMPARE(QString::fromUtf8(record.readAll()), asked + "\n");
    }
}

void TestDesktopUrlOpener::missingXdgMimeMeansNoHandler()
{
    // A program path that names nothing reads as no handler, even for https, which the script
    // would answer.
    DesktopUrlOpener opener(dir_.filePath("no-such-xdg-mime"));
    QVERIFY(!opener.canOpenUrl(QUrl("https://example.com/")));
}

void TestDesktopUrlOpener::answerLaterDoesNotHoldUpTheCaller_data()
{
    canOpenUrl_data();
}

void TestDesktopUrlOpener::answerLaterDoesNotHoldUpTheCaller()
{
    QFETCH(QString, url);
    QFETCH(bool, handled);
    QFETCH(QString, asked);
    DesktopUrlOpener opener(program_);
    int answers = 0;
    // Starts opposite to the expected value, so a callback that never assigns is caught.
    bool answer = !handled;
    opener.canOpenUrlLater(QUrl(url), [&answers, &answer](bool found) {
        ++answers;
        answer = found;
    });
    // A well-formed scheme is answered once xdg-mime has finished, not before the call returns.
    QCOMPARE(answers, asked.isEmpty() ? 1 : 0);
    // For the row without a scheme, answers is already 1 here, so this returns at once.
    QTRY_COMPARE(answers, 1);
    QCOMPARE(answer, handled);
    QTest::qWait(100); // proves that no second answer follows
    QCOMPARE(answers, 1);
}

void TestDesktopUrlOpener::answerLaterGivesUpAfterTwoSeconds()
{
    // The script sleeps 30 s before answering, longer than the 10 s this test waits, so the one
    // answer must come from the opener giving up.
    const QString slow = dir_.filePath("slow-xdg-mime");
    QFile script(slow);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nsleep 30\necho late.desktop\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    DesktopUrlOpener opener(slow);
    QList<bool> answers;
    opener.canOpenUrlLater(QUrl("https://example.com/"), [&answers](bool found) { answers << found; });
    QTRY_COMPARE_WITH_TIMEOUT(answers, QList<bool>{false}, 10000);

    // A missing program must also answer false through the callback; the list then holds both
    // answers in order.
    DesktopUrlOpener missing(dir_.filePath("no-such-xdg-mime"));
    missing.canOpenUrlLater(QUrl("https://example.com/"), [&answers](bool found) { answers << found; });
    QTRY_COMPARE(answers, (QList<bool>{false, false}));
}

QTEST_GUILESS_MAIN(TestDesktopUrlOpener)
#include "tst_DesktopUrlOpener.moc"
