#include "foundation/NSArrayQSJsonDefaults.h"
#include "foundation/NSDictionaryQSJsonDefaults.h"
#include "foundation/NSObjectQSJsonableDefaults.h"
#include "foundation/NSUserDefaultsQSJsonableDefaults.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSJsonableDefaults.h"
#include "foundation/QSJsonableRegistry.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/NotificationCenter.h"
#include "platform/PlistEqual.h"
#include "platform/QsFormat.h"
#include "platform/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/SyncedStoresFixture.h"

#include <QDateTime>
#include <QPoint>
#include <QTest>

namespace {

// A small jsonable model: a titled address.
class TestStream final : public QSJsonableDefaults
{
public:
    TestStream(QString title, QString url)
        : title_(std::move(title))
        , url_(std::move(url))
    {
    }
    QString jsonClassName() const override { return QStringLiteral("TestStream"); }
    QVariant proxyForJson() const override { return QVariantMap{{"title", title_}, {"url", url_}}; }

    static std::shared_ptr<QSJsonableDefaults> objectFromJson(const QVariant &proxy)
    {
        const QVariantMap map = proxy.toMap();
        if (map.value("url").typeId() != QMetaType::QString)
            return nullptr;
        return std::make_shared<TestStream>(map.value("title").toString(), map.value("url").toString());
    }

    QString title() const { return title_; }
    QString url() const { return url_; }

private:
    QString title_, url_;
};

// A jsonable type whose plain form is not a property-list value.
class BadProxy final : public QSJsonableDefaults
{
public:
    QString jsonClassName() const override { return QStringLiteral("BadProxy"); }
    QVariant proxyForJson() const override { return QVariantList{QPoint(1, 2)}; }
};

// A jsonable type nobody registers.
class Unregistered final : public QSJsonableDefaults
{
public:
    QString jsonClassName() const override { return QStringLiteral("Unregistered"); }
    QVariant proxyForJson() const override { return QStringLiteral("x"); }
};

QVariant stream(const QString &title, const QString &url)
{
    return QSJsonableDefaults::toVariant(std::make_shared<TestStream>(title, url));
}

QVariantMap wrapper(const QString &className, const QVariant &proxy)
{
    return {{"QSJsonibleClassName", className}, {"QSJsonibleObject", proxy}};
}

std::shared_ptr<TestStream> asStream(const QVariant &value)
{
    return std::dynamic_pointer_cast<TestStream>(QSJsonableDefaults::fromVariant(value));
}

} // namespace

class TestQSJsonableDefaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void simpleValues();
    void simpleValuesStayAsTheyAre_data();
    void simpleValuesStayAsTheyAre();
    void arrayOfObjectsBecomesWrappers();
    void dictionaryWithWrapperAndString();
    void nestedWrappersStayDictionaries();
    void unknownClassReadsBackAsNil();
    void unknownElementIsLeftOutOfItsArray();
    void unconvertibleValuesAreRefused_data();
    void unconvertibleValuesAreRefused();
    void wrapperRecognition();
    void syncedStoreKeepsObjects();
    void syncedStoreKeepsSimpleArraysAsTheyAre();
    void syncedStoreRefusesUnconvertibleValue();
    void standardSettingsKeepObjects();
};

void TestQSJsonableDefaults::initTestCase()
{
    QSJsonableRegistry::registerType("TestStream", &TestStream::objectFromJson);
}

void TestQSJsonableDefaults::simpleValues()
{
    using namespace NSObjectQSJsonableDefaults;
    QVERIFY(isSimplePlistObject(QString("a")));
    QVERIFY(isSimplePlistObject(QByteArray("a")));
    QVERIFY(isSimplePlistObject(qint64(5)));
    QVERIFY(isSimplePlistObject(2.5));
    QVERIFY(isSimplePlistObject(true));
    QVERIFY(isSimplePlistObject(QDateTime::currentDateTimeUtc()));
    QVERIFY(!isSimplePlistObject(QVariant()));
    QVERIFY(!isSimplePlistObject(QVariantList{}));
    QVERIFY(!isSimplePlistObject(QVariantMap{}));
    QVERIFY(!isSimplePlistObject(stream("a", "b")));
}

void TestQSJsonableDefaults::simpleValuesStayAsTheyAre_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("string") << QVariant("text");
    QTest::newRow("number") << QVariant(qint64(42));
    QTest::newRow("array of strings and numbers") << QVariant(QVariantList{"a", qint64(1), 2.5, true});
    QTest::newRow("dictionary of simple values") << QVariant(QVariantMap{{"a", "x"}, {"b", qint64(3)}});
    QTest::newRow("nested plain containers")
        << QVariant(QVariantList{QVariantList{"a"}, QVariantMap{{"k", QByteArray("d")}}});
    QTest::newRow("empty array") << QVariant(QVariantList{});
}

void TestQSJsonableDefaults::simpleValuesStayAsTheyAre()
{
    QFETCH(QVariant, value);
    const QVariant safe = NSObjectQSJsonableDefaults::jsonifiedObject(value);
    QVERIFY(plistEqual(safe, value));
    QCOMPARE(safe.typeId(), value.typeId());
    const QVariant back = NSObjectQSJsonableDefaults::deJsonifiedObject(safe);
    QVERIFY(plistEqual(back, value));
}

void TestQSJsonableDefaults::arrayOfObjectsBecomesWrappers()
{
    const QVariantList movies{stream("One", "http://a/1"), stream("Two", "http://a/2")};
    const QVariant safe = NSObjectQSJsonableDefaults::jsonifiedObject(movies);
    const QVariantList expected{wrapper("TestStream", QVariantMap{{"title", "One"}, {"url", "http://a/1"}}),
                                wrapper("TestStream", QVariantMap{{"title", "Two"}, {"url", "http://a/2"}})};
    QVERIFY2(plistEqual(safe, expected), qPrintable(qsDescription(safe)));

    const QVariantList back = NSObjectQSJsonableDefaults::deJsonifiedObject(safe).toList();
    QCOMPARE(back.size(), 2);
    const auto first = asStream(back.at(0)), second = asStream(back.at(1));
    QVERIFY(first && second);
    QCOMPARE(first->title(), QString("One"));
    QCOMPARE(second->url(), QString("http://a/2"));
}

void TestQSJsonableDefaults::dictionaryWithWrapperAndString()
{
    const QVariantMap stored{{"movie", wrapper("TestStream", QVariantMap{{"title", "T"}, {"url", "u"}})},
                             {"note", "plain"}};
    const QVariantMap back = NSObjectQSJsonableDefaults::deJsonifiedObject(stored).toMap();
    QCOMPARE(back.size(), 2);
    QCOMPARE(back.value("note"), QVariant("plain"));
    const auto movie = asStream(back.value("movie"));
    QVERIFY(movie);
    QCOMPARE(movie->title(), QString("T"));

    // And the other way: the object becomes the wrapper, the string stays.
    QVERIFY(plistEqual(NSObjectQSJsonableDefaults::jsonifiedObject(back), stored));
}

void TestQSJsonableDefaults::nestedWrappersStayDictionaries()
{
    const QVariantList inner{wrapper("TestStream", QVariantMap{{"url", "a"}}),
                             wrapper("TestStream", QVariantMap{{"url", "b"}})};
    const QVariantList stored{QVariant(inner), "sibling"};
    const QVariant back = NSObjectQSJsonableDefaults::deJsonifiedObject(stored);
    QVERIFY(plistEqual(back, stored));
    QCOMPARE(back.toList().at(0).toList().at(0).typeId(), QMetaType::QVariantMap);
}

void TestQSJsonableDefaults::unknownClassReadsBackAsNil()
{
    QVERIFY(!NSObjectQSJsonableDefaults::deJsonifiedObject(wrapper("QObject", QVariantMap{})).isValid());
    QVERIFY(!NSObjectQSJsonableDefaults::deJsonifiedObject(wrapper("Unregistered", "x")).isValid());
    // A class name that is not a string names nothing.
    QVERIFY(!NSObjectQSJsonableDefaults::deJsonifiedObject(wrapper(QString(), "x")).isValid());
    QVariantMap numberName{{"QSJsonibleClassName", qint64(1)}, {"QSJsonibleObject", QVariantMap{{"url", "a"}}}};
    QVERIFY(!NSObjectQSJsonableDefaults::deJsonifiedObject(numberName).isValid());
    // A registered type whose factory refuses the plain form.
    QVERIFY(!NSObjectQSJsonableDefaults::deJsonifiedObject(wrapper("TestStream", "not a map")).isValid());
}

void TestQSJsonableDefaults::unknownElementIsLeftOutOfItsArray()
{
    const QVariantList stored{wrapper("Evil", "x"), wrapper("TestStream", QVariantMap{{"url", "kept"}})};
    const QVariantList back = NSObjectQSJsonableDefaults::deJsonifiedObject(stored).toList();
    QCOMPARE(back.size(), 1);
    QCOMPARE(asStream(back.at(0))->url(), QString("kept"));

    const QVariantMap storedMap{{"bad", wrapper("Evil", "x")}, {"text", "t"}};
    QCOMPARE(NSObjectQSJsonableDefaults::deJsonifiedObject(storedMap).toMap(), (QVariantMap{{"text", "t"}}));
}

void TestQSJsonableDefaults::unconvertibleValuesAreRefused_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("nil") << QVariant();
    QTest::newRow("top-level point") << QVariant(QPoint(1, 2));
    QTest::newRow("null object") << QSJsonableDefaults::toVariant(nullptr);
    QTest::newRow("array with a point") << QVariant(QVariantList{stream("a", "b"), QPoint(1, 2)});
    QTest::newRow("array with nil") << QVariant(QVariantList{"a", QVariant()});
    QTest::newRow("dictionary with a point") << QVariant(QVariantMap{{"a", "x"}, {"p", QPoint()}});
    QTest::newRow("object without a plain form")
        << QSJsonableDefaults::toVariant(std::make_shared<BadProxy>());
    QTest::newRow("deeply nested") << QVariant(QVariantList{QVariantMap{{"k", QVariantList{QPoint()}}}});
}

void TestQSJsonableDefaults::unconvertibleValuesAreRefused()
{
    QFETCH(QVariant, value);
    QVERIFY(!NSObjectQSJsonableDefaults::jsonifiedObject(value).isValid());
}

void TestQSJsonableDefaults::wrapperRecognition()
{
    using namespace NSObjectQSJsonableDefaults;
    QVERIFY(isJsonifiedObject(wrapper("Anything", "x")));
    QVERIFY(!isJsonifiedObject(QVariantMap{{"QSJsonibleObject", "x"}}));
    QVERIFY(!isJsonifiedObject(QVariantMap{{"QSJsonibleClassName", QVariant()}}));
    QVERIFY(!isJsonifiedObject(QVariantList{wrapper("A", "x")}));
    QVERIFY(!isJsonifiedObject("QSJsonibleClassName"));
    // An unregistered type still has a JSON-safe form; it just cannot come back.
    const QVariant safe = jsonifiedObject(QSJsonableDefaults::toVariant(std::make_shared<Unregistered>()));
    QVERIFY(plistEqual(safe, wrapper("Unregistered", "x")));
}

void TestQSJsonableDefaults::syncedStoreKeepsObjects()
{
    SyncedStoresFixture fixture;
    const QVariantList movies{stream("One", "http://a/1"), stream("Two", "http://a/2")};
    QVERIFY(QSCloudDefaults::setJsonableObject(movies, "QSNetworkStreamPreference2"));

    // Both stores hold the plain wrappers.
    const QVariantList expected{wrapper("TestStream", QVariantMap{{"title", "One"}, {"url", "http://a/1"}}),
                                wrapper("TestStream", QVariantMap{{"title", "Two"}, {"url", "http://a/2"}})};
    QVERIFY(plistEqual(QSCloudDefaults::objectForKey("QSNetworkStreamPreference2"), expected));
    QVERIFY(plistEqual(CloudKeyValueStore::defaultStore().objectForKey("QSCloudKey2-QSNetworkStreamPreference2"),
                       expected));

    const QVariantList back = QSCloudDefaults::jsonableObjectForKey("QSNetworkStreamPreference2").toList();
    QCOMPARE(back.size(), 2);
    QCOMPARE(asStream(back.at(0))->title(), QString("One"));
    QCOMPARE(asStream(back.at(1))->url(), QString("http://a/2"));

    // Nil removes the key.
    QVERIFY(QSCloudDefaults::setJsonableObject({}, "QSNetworkStreamPreference2"));
    QVERIFY(!QSCloudDefaults::objectForKey("QSNetworkStreamPreference2").isValid());
}

void TestQSJsonableDefaults::syncedStoreKeepsSimpleArraysAsTheyAre()
{
    SyncedStoresFixture fixture;
    const QVariantList plain{"a", qint64(2), 0.5};
    QVERIFY(QSCloudDefaults::setJsonableObject(plain, "K"));
    QVERIFY(plistEqual(QSCloudDefaults::objectForKey("K"), plain));
    QVERIFY(plistEqual(QSCloudDefaults::jsonableObjectForKey("K"), plain));
}

void TestQSJsonableDefaults::syncedStoreRefusesUnconvertibleValue()
{
    SyncedStoresFixture fixture;
    LogCapture log;
    QVERIFY(QSCloudDefaults::setJsonableObject(QVariantList{stream("Old", "u")}, "K"));
    QObject observer;
    int posts = 0;
    NotificationCenter::defaultCenter().addObserver(&observer, "K", [&](const Notification &) { ++posts; });

    QVERIFY(!QSCloudDefaults::setJsonableObject(QPoint(1, 2), "K"));
    QVERIFY(!QSCloudDefaults::setJsonableObject(QVariantList{stream("New", "v"), QPoint()}, "K"));
    QCOMPARE(posts, 0);
    const QVariantList kept = QSCloudDefaults::jsonableObjectForKey("K").toList();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(asStream(kept.at(0))->title(), QString("Old"));
    QVERIFY(CloudKeyValueStore::defaultStore().objectForKey("QSCloudKey2-K").isValid());
    QVERIFY(log.errors().contains("Not stored: the value for K has no JSON-safe form"));
}

void TestQSJsonableDefaults::standardSettingsKeepObjects()
{
    SyncedStoresFixture fixture;
    using namespace NSUserDefaultsQSJsonableDefaults;
    const QVariantMap value{{"movie", stream("T", "u")}, {"note", "n"}};
    QVERIFY(setJsonableObject(value, "Local"));
    QVERIFY(plistEqual(SettingsStore::standard().objectForKey("Local"),
                       QVariantMap{{"movie", wrapper("TestStream", QVariantMap{{"title", "T"}, {"url", "u"}})},
                                   {"note", "n"}}));
    const QVariantMap back = jsonableObjectForKey("Local").toMap();
    QCOMPARE(asStream(back.value("movie"))->title(), QString("T"));
    QCOMPARE(back.value("note"), QVariant("n"));

    // Another settings object, and a refused value that leaves the old one.
    SettingsStore &suite = SettingsStore::suite("group.test");
    QVERIFY(setJsonableObject(QVariantList{stream("S", "s")}, "Shared", &suite));
    QCOMPARE(asStream(jsonableObjectForKey("Shared", &suite).toList().value(0))->url(), QString("s"));
    QVERIFY(!jsonableObjectForKey("Shared").isValid());
    QVERIFY(!setJsonableObject(QPoint(), "Local"));
    QVERIFY(jsonableObjectForKey("Local").isValid());

    // A settings object that does not exist stores nothing and reads nil.
    QVERIFY(!setJsonableObject(stream("a", "b"), "Local", nullptr));
    QVERIFY(!jsonableObjectForKey("Local", nullptr).isValid());
    QVERIFY(setJsonableObject({}, "Local"));
    QVERIFY(!SettingsStore::standard().objectForKey("Local").isValid());
}

QTEST_GUILESS_MAIN(TestQSJsonableDefaults)
#include "tst_QSJsonableDefaults.moc"
