#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSGroupUserDefaults.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QTest>

namespace {
const QString GroupId = QStringLiteral("group.QuellmoorSoftware.ReelcastGroup");
const char *const BeforeIdMessage = "ERROR  -------  calling group defaults before setting group ID";
}

class TestQSGroupUserDefaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void beforeIdStoresNothing();
    void suiteIsMadeOnceAndSeparate();

private:
    std::unique_ptr<TempDataRoot> root_;
};

void TestQSGroupUserDefaults::init()
{
    root_ = std::make_unique<TempDataRoot>();
}

void TestQSGroupUserDefaults::cleanup()
{
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

void TestQSGroupUserDefaults::beforeIdStoresNothing()
{
    QTest::ignoreMessage(QtWarningMsg, BeforeIdMessage);
    QVERIFY(!QSGroupUserDefaults::groupDefaultsWithId(QString()));
    QTest::ignoreMessage(QtWarningMsg, BeforeIdMessage);
    NSUserDefaultsQS::setBool(true, QStringLiteral("QSPlaying"), QSGroupUserDefaults::standardUserDefaults());
    QTest::ignoreMessage(QtWarningMsg, BeforeIdMessage);
    QVERIFY(!NSUserDefaultsQS::boolForKey(QStringLiteral("QSPlaying"), QSGroupUserDefaults::standardUserDefaults()));
    QVERIFY(!QDir(Paths::dataRoot() + QStringLiteral("/Group")).exists());
    QVERIFY(!NSUserDefaultsQS::boolForKey(QStringLiteral("QSPlaying"))); // nor in the standard settings

    SettingsStore *suite = QSGroupUserDefaults::groupDefaultsWithId(GroupId);
    QVERIFY(suite);
    QVERIFY(!suite->objectForKey(QStringLiteral("QSPlaying")).isValid());
}

void TestQSGroupUserDefaults::suiteIsMadeOnceAndSeparate()
{
    SettingsStore *suite = QSGroupUserDefaults::groupDefaultsWithId(GroupId);
    QVERIFY(suite);
    QCOMPARE(suite->stringForKey(QStringLiteral("QSGroupSuiteId")), GroupId);
    QCOMPARE(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.other")), suite);
    QCOMPARE(QSGroupUserDefaults::standardUserDefaults(), suite);
    QVERIFY(suite != &SettingsStore::standard());

    NSUserDefaultsQS::setObject(QStringLiteral("Movie"), QStringLiteral("QSTitle"), QSGroupUserDefaults::standardUserDefaults());
    QVERIFY(NSUserDefaultsQS::doOnce(QStringLiteral("x"), QSGroupUserDefaults::standardUserDefaults()));
    QVERIFY(!NSUserDefaultsQS::objectForKey(QStringLiteral("QSTitle")).isValid());
    QVERIFY(NSUserDefaultsQS::doOnce(QStringLiteral("x"))); // the standard settings count on their own

    QVERIFY(NSUserDefaultsQS::synchronize(suite));
    QVERIFY(suite->filePath().startsWith(Paths::groupDir(GroupId) + QLatin1Char('/')));
    SettingsStore reread(suite->filePath());
    QCOMPARE(reread.stringForKey(QStringLiteral("QSTitle")), QStringLiteral("Movie"));
    QCOMPARE(reread.stringForKey(QStringLiteral("QSGroupSuiteId")), GroupId);
}

QTEST_GUILESS_MAIN(TestQSGroupUserDefaults)
#include "tst_QSGroupUserDefaults.moc"
