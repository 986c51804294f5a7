/*
 * Tests that QSSnapshotHelper::jsonForPath returns parsed JSON only for a relative path that
 * resolves to an object or array file inside the snapshot folder under the resource root.
 * initTestCase builds a temporary resource tree holding a good file, a nested file, broken and
 * scalar files, a file just outside the folder, and one link leading out and one staying in; it
 * then points Paths at that tree, and cleanupTestCase clears the override. cannedReplies is
 * data-driven, and an invalid QVariant in its json column means no reply is expected.
 * noCannedReplies swaps in a bare root and restores the shared one afterwards.
 */
#include "foundation/QSSnapshotHelper.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Creates any missing parent folders before writing. The && chain stops at the first failure, so
// the file is never opened when mkpath fails, and a short write also returns false.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}
} // namespace

class TestQSSnapshotHelper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cannedReplies_data();
    void cannedReplies();
    void noCannedReplies();

private:
    QTemporaryDir resources_;
    QString folder_;
};

void TestQSSnapshotHelper::initTestCase()
{
    QVERIFY(resources_.isValid());
    folder_ = resources_.filePath(QSSnapshotHelper::FolderName);
    QVERIFY(writeFile(folder_ + "/movies.json", R"({"name":"Film","segments":3})"));
    QVERIFY(writeFile(folder_ + "/sub/list.json", "[1,2]"));
    QVERIFY(writeFile(folder_ + "/bad.json", R"({"name":)"));
    QVERIFY(writeFile(folder_ + "/scalar.json", "7"));
    QVERIFY(writeFile(resources_.filePath("outside.json"), R"({"secret":1})"));
    // The link's target is absolute and lies above the snapshot folder, so following it leaves the
    // folder even though the link itself sits inside.
    QVERIFY(QFile::link(resources_.filePath("outside.json"), folder_ + "/link.json"));
    // A relative target resolves against the link's own folder, so alias.json ends at movies.json
    // and stays inside.
    QVERIFY(QFile::link("movies.json", folder_ + "/alias.json"));
    Paths::setResourceRootForTesting(resources_.path());
}

void TestQSSnapshotHelper::cleanupTestCase()
{
    Paths::setResourceRootForTesting({});
}

void TestQSSnapshotHelper::cannedReplies_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("json"); // nil for none
    // Numbers are expected as qint64. cannedReplies compares type ids as well as values, so a row
    // built with plain int would fail even when the values match.
    const QVariant movie = QVariantMap{{"name", "Film"}, {"segments", qint64(3)}};
    QTest::newRow("object") << "movies.json" << movie;
    QTest::newRow("array in a sub-folder") << "sub/list.json" << QVariant(QVariantList{qint64(1), qint64(2)});
    QTest::newRow("dots that stay inside") << "sub/../movies.json" << movie;
    QTest::newRow("link within the folder") << "alias.json" << movie;
    QTest::newRow("absent") << "none.json" << QVariant();
    QTest::newRow("unparsable") << "bad.json" << QVariant();
    QTest::newRow("no object or array") << "scalar.json" << QVariant();
    QTest::newRow("a folder") << "sub" << QVariant();
    QTest::newRow("empty") << "" << QVariant();
    QTest::newRow("up and out") << "../outside.json" << QVariant();
    QTest::newRow("link leading out") << "link.json" << QVariant();
    // folder_ is filled by initTestCase, which runs before this data function. The path points at
    // a real file inside the folder, yet no reply is expected because it is absolute.
    QTest::newRow("absolute, even inside") << QString(folder_ + "/movies.json") << QVariant();
}

void TestQSSnapshotHelper::cannedReplies()
{
    QFETCH(QString, path);
    QFETCH(QVariant, json);
    const QVariant result = QSSnapshotHelper::jsonForPath(path);
    // Validity is compared first, so an unexpected reply and a missing reply both fail here. Types
    // and values are checked only when a reply is wanted.
    QCOMPARE(result.isValid(), json.isValid());
    if (json.isValid()) {
        QCOMPARE(result.typeId(), json.typeId());
        QCOMPARE(result, json);
    }
}

void TestQSSnapshotHelper::noCannedReplies()
{
    // An application shipped without the folder, or with no resources found at all.
    QTemporaryDir bare;
    // The bare root has no snapshot folder at all, so even a name that exists in the shared tree
    // finds nothing.
    Paths::setResourceRootForTesting(bare.path());
    QVERIFY(!QSSnapshotHelper::jsonForPath("movies.json").isValid());
    QVERIFY(writeFile(bare.filePath("movies.json"), "{}"));
    // movies.json now exists directly under the root, one step above where the folder would be,
    // and a path climbing out still yields nothing.
    QVERIFY(!QSSnapshotHelper::jsonForPath("../movies.json").isValid());
    // The shared tree is restored before bare is deleted at the end of scope, so the override is
    // not left pointing at a removed folder.
    Paths::setResourceRootForTesting(resources_.path());
}

QTEST_GUILESS_MAIN(TestQSSnapshotHelper)
#include "tst_QSSnapshotHelper.moc"
