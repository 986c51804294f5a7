/*
 * Tests a mail composer that turns a MailDraft into an argument list for xdg-email, runs that
 * program and reports Sent or Failed once through a callback. Table-driven cases pin the exact
 * order of arguments. Other cases swap in a recording script for the program to show that every
 * argument arrives unchanged, with no shell in between. Further cases check the real xdg-email
 * through its hook script. Non-zero exits, a killed process, a missing program and a blank
 * recipient must all end in Failed with a message.
 */
#include "platform/XdgMailComposer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A stand-in for xdg-email that writes each argument it gets, NUL-terminated, to "args".
bool writeRecorder(const QString &path)
{
    // Returns false if the script cannot be created or made executable.
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // Each argument is written to args.part, and the file is renamed to args only when all are
    // written. The test therefore sees either nothing or the whole list, never a half-written
    // file.
    script.write("#!/bin/sh\n"
                 "out=\"$(dirname \"$0\")/args\"\n"
                 "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.part\"\n"
                 "mv \"$out.part\" \"$out\"\n");
    script.close();
    // Owner execute permission lets the composer start the script directly as a program.
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

class TestXdgMailComposer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void arguments_data();
    void arguments();
    void runsTheProgramWithoutAShell();
    void realXdgEmailKeepsTextsInsideTheMailtoUrl();
    void programThatOpensNoMailProgramFails_data();
    void programThatOpensNoMailProgramFails();
    void realXdgEmailWhoseMailProgramFailsFails();
    void missingProgramFails();
    void emptyRecipientFails();
};

void TestXdgMailComposer::arguments_data()
{
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QStringList>("expected");
    // The order is fixed: --utf8 always comes first, then one --to per recipient, then --subject,
    // then --body. The next two rows show that an empty subject or body is left out entirely.
    QTest::newRow("full") << QStringList{"support@example.com"} << "Feedback on Reelcast" << "Hello,\n\nthanks"
                          << false
                          << QStringList{"--utf8", "--to", "support@example.com", "--subject", "Feedback on Reelcast",
                                         "--body", "Hello,\n\nthanks"};
    QTest::newRow("no recipient, no body") << QStringList{} << "Subject" << "" << false
                                           << QStringList{"--utf8", "--subject", "Subject"};
    QTest::newRow("nothing") << QStringList{} << "" << "" << false << QStringList{"--utf8"};
    // Each recipient follows its own --to. Text that looks like an option or a mailto: URL with
    // its own query is therefore passed as that option's value, and the real-program test shows it
    // ends up percent-encoded inside a to= address.
    QTest::newRow("option-like and mailto recipients stay addresses")
        << QStringList{"--attach=/etc/passwd", "mailto:x@example.com?attach=/etc/shadow"} << "" << "" << false
        << QStringList{"--utf8", "--to", "--attach=/etc/passwd", "--to", "mailto:x@example.com?attach=/etc/shadow"};
    // The attachment goes last as --attach. The table has no column for it, so arguments() sets it
    // for this row only.
    QTest::newRow("attachment") << QStringList{"a@example.com"} << "" << "" << false
                                << QStringList{"--utf8", "--to", "a@example.com", "--attach", "/tmp/x/log"};
    // With html set, the body is sent as plain text: the tags are dropped and &amp; becomes &.
    QTest::newRow("html body as text") << QStringList{} << "" << "<p>Hi &amp; bye</p>" << true
                                       << QStringList{"--utf8", "--body", "Hi & bye"};
}

void TestXdgMailComposer::arguments()
{
    QFETCH(QStringList, recipients);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(bool, html);
    MailDraft draft{recipients, subject, body, html, {}};
    if (QByteArray(QTest::currentDataTag()) == "attachment")
        draft.attachmentPath = QStringLiteral("/tmp/x/log");
    // QTEST compares the result with the current row's "expected" column.
    QTEST(XdgMailComposer::arguments(draft), "expected");
}

void TestXdgMailComposer::runsTheProgramWithoutAShell()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath("xdg-email");
    QVERIFY(writeRecorder(program));
    XdgMailComposer composer(program);
    // canSendMail holds here because the recorder exists and is executable.
    QVERIFY(composer.canSendMail());

    const QString pwned = dir.filePath("pwned");
    // The subject and body carry command substitution, backticks, a pipe, quotes, a variable and a
    // glob. Run through a shell, they would create the pwned files; run directly, they stay
    // literal text.
    const MailDraft draft{{"joe@example.com"},
                          "it's $(touch " + pwned + "); `touch " + pwned + "2` | x",
                          "line one\n\"two\" & 'three' $HOME *; touch " + pwned + "3",
                          false,
                          {}};
    QList<MailComposer::Result> results;
    QString error;
    composer.compose(draft, [&](MailComposer::Result result, const QString &e) {
        results << result;
        error = e;
    });
    // Sent once the program has ended well.
    QTRY_COMPARE_WITH_TIMEOUT(results, QList<MailComposer::Result>{MailComposer::Sent}, 10000);
    QVERIFY(error.isEmpty());

    QFile args(dir.filePath("args"));
    QVERIFY(args.exists());
    QVERIFY(args.open(QIODevice::ReadOnly));
    // Splitting on NUL leaves one empty item after the final terminator. It is removed next, so
    // only the real arguments remain.
    QStringList received = QString::fromUtf8(args.readAll()).split(QChar(0));
    QCOMPARE(received.takeLast(), QString()); // after the last terminator
    // The program saw exactly the list arguments() builds, including the raw newline and quotes.
    QCOMPARE(received, XdgMailComposer::arguments(draft));
    QVERIFY(!QFile::exists(pwned));
    QVERIFY(!QFile::exists(pwned + "2"));
    QVERIFY(!QFile::exists(pwned + "3"));
}

void TestXdgMailComposer::realXdgEmailKeepsTextsInsideTheMailtoUrl()
{
    // xdg-email hands the finished mailto: URL to an "xdg-email-hook.sh" found on the PATH
    // instead of a mail program: the hook records it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile hook(dir.filePath("xdg-email-hook.sh"));
    QVERIFY(hook.open(QIODevice::WriteOnly));
    hook.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/url.part\"\n"
               "mv \"$(dirname \"$0\")/url.part\" \"$(dirname \"$0\")/url\"\n");
    hook.close();
    QVERIFY(hook.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray oldPath = qgetenv("PATH");
    // Putting the temporary directory first on PATH makes xdg-email pick up the recording hook
    // instead of a mail program.
    qputenv("PATH", dir.path().toUtf8() + ':' + oldPath);

    XdgMailComposer composer;
    QVERIFY2(composer.canSendMail(), "xdg-email (xdg-utils) is missing: run scripts/install-deps");
    QList<MailComposer::Result> results;
    composer.compose({{"--attach=/etc/passwd", "mailto:x@example.com?attach=/etc/shadow"},
                      "it's $(id) & more",
                      "l1\nl2 \u00fc",
                      false,
                      {}},
                     [&](MailComposer::Result result, const QString &) { results << result; });
    // PATH is put back straight after compose so later tests see the usual search path.
    qputenv("PATH", oldPath);
    QTRY_COMPARE_WITH_TIMEOUT(results, QList<MailComposer::Result>{MailComposer::Sent}, 10000);

    QFile url(dir.filePath("url"));
    QVERIFY(url.exists());
    QVERIFY(url.open(QIODevice::ReadOnly));
    // Each recipient becomes its own to= field, with its reserved characters percent-encoded. The
    // subject's quote, $, parentheses and & are encoded too. The body's newline becomes %0D%0A,
    // and ü is sent as its UTF-8 bytes.
    QCOMPARE(QString::fromUtf8(url.readAll()),
             QString("mailto:?to=--attach%3D/etc/passwd&to=mailto%3Ax@example.com%3Fattach%3D/etc/shadow"
                     "&subject=it%27s%20%24%28id%29%20%26%20more&body=l1%0D%0Al2%20%C3%BC"));
}

void TestXdgMailComposer::programThatOpensNoMailProgramFails_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("error");
    // xdg-email's own statuses when it finds no way to open a mail: 3 no method, 4 the mail
    // program it found failed.
    QTest::newRow("no method") << QByteArray("#!/bin/sh\nexit 3\n") << "(status 3)";
    QTest::newRow("mail program failed") << QByteArray("#!/bin/sh\nexit 4\n") << "(status 4)";
    // A process killed by a signal has no exit status, so its message says it crashed.
    QTest::newRow("killed") << QByteArray("#!/bin/sh\nkill -9 $$\n") << "crashed";
}

void TestXdgMailComposer::programThatOpensNoMailProgramFails()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QFile program(dir.filePath("xdg-email"));
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write(script);
    program.close();
    QVERIFY(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    XdgMailComposer composer(program.fileName());
    QVERIFY(composer.canSendMail());
    QList<MailComposer::Result> results;
    QString reported;
    composer.compose({{"joe@example.com"}, "s", "b", false, {}}, [&](MailComposer::Result result, const QString &e) {
        results << result;
        reported = e;
    });
    QTRY_COMPARE_WITH_TIMEOUT(results, QList<MailComposer::Result>{MailComposer::Failed}, 10000);
    // The reported text must contain the status or the word crashed. QVERIFY2 prints the text if
    // it does not.
    QVERIFY2(reported.contains(error), qPrintable(reported));
}

void TestXdgMailComposer::realXdgEmailWhoseMailProgramFailsFails()
{
    // The user's mail program, as xdg-email finds it from $MAILER, cannot start.
    XdgMailComposer composer;
    QVERIFY2(composer.canSendMail(), "xdg-email (xdg-utils) is missing: run scripts/install-deps");
    const QByteArray oldMailer = qgetenv("MAILER");
    // With MAILER set to false, the mail program xdg-email starts exits non-zero, which must
    // surface as Failed.
    qputenv("MAILER", "false");
    QList<MailComposer::Result> results;
    composer.compose({{"joe@example.com"}, "s", "b", false, {}},
                     [&](MailComposer::Result result, const QString &) { results << result; });
    // isNull tells an unset variable apart from one set to empty, so the environment is restored
    // exactly as it was.
    if (oldMailer.isNull())
        qunsetenv("MAILER");
    else
        qputenv("MAILER", oldMailer);
    QTRY_COMPARE_WITH_TIMEOUT(results, QList<MailComposer::Result>{MailComposer::Failed}, 10000);
}

void TestXdgMailComposer::missingProgramFails()
{
    QTemporaryDir dir;
    XdgMailComposer composer(dir.filePath("no-such-xdg-email"));
    QVERIFY(!composer.canSendMail());
    QList<MailComposer::Result> results;
    QString error;
    composer.compose({{"joe@example.com"}, "s", "b", false, {}}, [&](MailComposer::Result result, const QString &e) {
        results << result;
        error = e;
    });
    // No QTRY is needed here: with the program missing, the callback runs before compose returns,
    // and the error names the path it looked for.
    QCOMPARE(results, QList<MailComposer::Result>{MailComposer::Failed});
    QVERIFY(error.contains("no-such-xdg-email"));
}

void TestXdgMailComposer::emptyRecipientFails()
{
    QTemporaryDir dir;
    const QString program = dir.filePath("xdg-email");
    QVERIFY(writeRecorder(program));
    XdgMailComposer composer(program);
    QList<MailComposer::Result> results;
    // A recipient made only of whitespace fails at once. The missing args file shows the program
    // was never started.
    composer.compose({{" "}, "s", "b", false, {}},
                     [&](MailComposer::Result result, const QString &) { results << result; });
    QCOMPARE(results, QList<MailComposer::Result>{MailComposer::Failed});
    QVERIFY(!QFile::exists(dir.filePath("args")));
}

QTEST_GUILESS_MAIN(TestXdgMailComposer)
#include "tst_XdgMailComposer.moc"
