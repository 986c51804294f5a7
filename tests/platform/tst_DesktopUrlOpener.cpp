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

private:
    QTemporaryDir dir_;
    QString program_;
};

void TestDesktopUrlOpener::initTestCase()
{
    QVERIFY(dir_.isValid());
    program_ = dir_.filePath("xdg-mime");
    QFile script(program_);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "printf '%s\\n' \"$3\" >> \"$(dirname \"$0\")/asked\"\n"
                 "[ \"$1 $2\" = 'query default' ] || exit 1\n"
                 "case \"$3\" in\n"
                 "  x-scheme-handler/reelcastpaid) echo reelcastpaid.desktop ;;\n"
                 "  x-scheme-handler/https) echo firefox.desktop ;;\n"
                 "esac\n");
    script.close();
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
    QTest::newRow("no scheme") << "/tmp/x" << false << "";
}

void TestDesktopUrlOpener::canOpenUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, asked);
    QFile::remove(dir_.filePath("asked"));
    DesktopUrlOpener opener(program_);
    QTEST(opener.canOpenUrl(QUrl(url)), "handled");
    QFile record(dir_.filePath("asked"));
    if (asked.isEmpty()) {
        QVERIFY(!record.exists());
    } else {
        QVERIFY(record.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(record.readAll()), asked + "\n");
    }
}

void TestDesktopUrlOpener::missingXdgMimeMeansNoHandler()
{
    DesktopUrlOpener opener(dir_.filePath("no-such-xdg-mime"));
    QVERIFY(!opener.canOpenUrl(QUrl("https://example.com/")));
}

QTEST_GUILESS_MAIN(TestDesktopUrlOpener)
#include "tst_DesktopUrlOpener.moc"
