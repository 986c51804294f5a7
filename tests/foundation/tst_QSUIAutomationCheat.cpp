/*
 * Tests the shared QSUIAutomationCheat. installForWindow names the window and adds a named 1x1
 * line edit to it. Text put into that field is logged and posted as a notification from the shared
 * instance, while empty text posts nothing. The field is destroyed with its window, and a later
 * install creates a fresh one. The tests share the singleton, so their order matters: the first
 * test detaches the field so the second can still use it.
 */
#include "foundation/QSUIAutomationCheat.h"
#include "platform/NotificationCenter.h"

#include <QTest>
#include <QWidget>

class TestQSUIAutomationCheat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void installNamesWindowAndField();
    void settingTheFieldPostsItsText();
    void laterWindowGetsAFreshField();
};

void TestQSUIAutomationCheat::installNamesWindowAndField()
{
    QWidget window;
    QSUIAutomationCheat::installForWindow(&window);
    QLineEdit *field = QSUIAutomationCheat::sharedInstance().field();
    QVERIFY(field);
    QCOMPARE(window.accessibleName(), QString("SNAPSHOT_WINDOW"));
    QCOMPARE(field->accessibleName(), QString("SNAPSHOT_FIELD"));
    QCOMPARE(field->parentWidget(), &window);
    QCOMPARE(field->size(), QSize(1, 1));
    field->setParent(nullptr); // keep it for the next test
}

void TestQSUIAutomationCheat::settingTheFieldPostsItsText()
{
    QSUIAutomationCheat &hook = QSUIAutomationCheat::sharedInstance();
    QList<Notification> posted;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(
        &observer, QString(), [&](const Notification &n) { posted << n; }, &hook);
    // QTest fails the test if this info line is never logged, so it confirms the post as well as
    // keeping the line out of the output.
    QTest::ignoreMessage(QtInfoMsg, "Snap notification: QS_RefreshNews");
    hook.field()->setText("QS_RefreshNews");
    hook.field()->clear(); // an empty text posts nothing
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted[0].name, QString("QS_RefreshNews"));
    // The notification carries the shared hook as its object.
    QCOMPARE(posted[0].object.data(), &hook);
    NotificationCenter::defaultCenter().removeObserver(&observer);
}

void TestQSUIAutomationCheat::laterWindowGetsAFreshField()
{
    {
        QWidget first;
        QSUIAutomationCheat::installForWindow(&first);
    }
    // Destroying the window also took the field, and the hook no longer hands it out.
    QVERIFY(!QSUIAutomationCheat::sharedInstance().field()); // went with its window
    QWidget second;
    QSUIAutomationCheat::installForWindow(&second);
    QLineEdit *field = QSUIAutomationCheat::sharedInstance().field();
    QVERIFY(field);
    QCOMPARE(field->parentWidget(), &second);
    QTest::ignoreMessage(QtInfoMsg, "Snap notification: QS_ShakeNotification");
    // The new field posts just as the first one did, which the expected log line confirms.
    field->setText("QS_ShakeNotification");
}

QTEST_MAIN(TestQSUIAutomationCheat)
#include "tst_QSUIAutomationCheat.moc"
