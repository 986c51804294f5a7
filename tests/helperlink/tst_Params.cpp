/*
 * Tests Params, a keyed parameter set held in a QVariantMap data store, through its typed getters
 * and setters and their defaults. It also covers the set's query-string and compact JSON file
 * forms, the shared advanced set kept in the settings store, and the filling of output-chain
 * templates and extra argument lists. init gives each test a fresh temporary data root, resets the
 * shared settings store and the shared advanced set, and starts a fake clock at a fixed UTC
 * instant. cleanup restores the C default locale and undoes the rest in reverse. The helpers read
 * and write files, build a Params from a map, and sort query pairs so comparisons ignore order.
 */
#include "foundation/NSStringQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "helperlink/LanguageNames.h"
#include "helperlink/Params.h"
#include "platform/PlistEqual.h"
#include "platform/SettingsStore.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <limits>
#include <thread>

namespace {
QByteArray contents(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, the same as a zero-length file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &data)
{
    // Creates the parent folders first, so tests can write under paths that do not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A short write fails the test; QVERIFY and QCOMPARE here return only from this helper.
    QCOMPARE(f.write(data), data.size());
}

std::shared_ptr<Params> withEntries(const QVariantMap &entries)
{
    auto params = std::make_shared<Params>();
    // Goes through paramsWithDictionary so its key rewrites apply, then copies the entries into a
    // new set.
    params->addEntriesFromParams(*Params::paramsWithDictionary(entries));
    return params;
}

// The "&key=value" pairs of a query form, in any order.
QStringList pairs(const QString &query)
{
    // The leading '&' yields an empty first part, which SkipEmptyParts drops; e.g. "&vb=1&ab=2"
    // gives ["ab=2", "vb=1"].
    QStringList result = query.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    result.sort();
    return result;
}
} // namespace

class TestParams : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void nameDerivation_data();
    void nameDerivation();
    void storedNameWinsAndNoFileGivesNoName();
    void defaultsOfAnEmptySet();
    void stringSettersRemoveOnNull();
    void speedClamps_data();
    void speedClamps();
    void customSubtitleFont();
    void urlStringEscaping_data();
    void urlStringEscaping();
    void urlStringReadsBackAsItsValues();
    void usehelpersettings2_data();
    void usehelpersettings2();
    void fileRoundTrip();
    void malformedOrMissingFile_data();
    void malformedOrMissingFile();
    void wrongTypedValuesAreReadSafely();
    void unsavableSetWritesNothing();
    void dateIsWrittenInUtcAndFollowsItsText();
    void advancedDefaults();
    void defaultSubtitleLanguage_data();
    void defaultSubtitleLanguage();
    void languageNames_data();
    void languageNames();
    void sharedAdvancedParams();
    void sharedAdvancedParamsIsOneSetAcrossThreads();
    void outputChainReplacements_data();
    void outputChainReplacements();
    void storedOutputChainWins();
    void additionalArguments_data();
    void additionalArguments();
    void argsSplitOutsideQuotes();
    void tagsAndMovieInfo();
    void directAccessIsLogged();

private:
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<FakeClock> clock_;
};

void TestParams::init()
{
    root_ = std::make_unique<TempDataRoot>();
    // Shared state from an earlier test must not leak into this one, so both shared objects are
    // reset before each test.
    SettingsStore::resetSharedForTesting();
    Params::resetSharedAdvancedParamsForTesting();
    // setDateAsNow reads this clock; fileRoundTrip expects exactly this instant in the saved date
    // text.
    clock_ = std::make_unique<FakeClock>(QDateTime(QDate(2014, 5, 6), QTime(18, 20), Qt::UTC));
}

void TestParams::cleanup()
{
    // Some tests change the default locale, which would otherwise carry over into later tests.
    QLocale::setDefault(QLocale::c());
    Params::resetSharedAdvancedParamsForTesting();
    SettingsStore::resetSharedForTesting();
    clock_.reset();
    root_.reset();
}

void TestParams::nameDerivation_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    // An .mpeg inside a folder with that package extension (matched case-insensitively) takes the
    // folder's base name; any other stream, or an .mpeg in a plain folder, uses its own base name.
    QTest::newRow("windows eyetv package") << "E:\\Rec\\Show.eyetv\\0001.mpeg" << "Show";
    QTest::newRow("plain file") << "/a/b/film.mkv" << "film";
    QTest::newRow("eyetv in capitals") << "/Rec/Show.EyeTV/0001.MPEG" << "Show";
    QTest::newRow("mpeg outside a package") << "/Rec/Show/0001.mpeg" << "0001";
    QTest::newRow("package, other stream") << "/Rec/Show.eyetv/0001.ts" << "0001";
    // Only the last extension is dropped.
    QTest::newRow("two extensions") << "/a/archive.tar.gz" << "archive.tar";
    // A leading dot is not treated as an extension.
    QTest::newRow("hidden name") << "/a/.hidden" << ".hidden";
    QTest::newRow("no extension") << "/a/README" << "README";
    QTest::newRow("folder with slash") << "/a/Season 1/" << "Season 1";
    // For a URL, the last path part is used.
    QTest::newRow("dvd") << "dvdsimple:///Volumes/DVD" << "DVD";
    QTest::newRow("bare mpeg") << "0001.mpeg" << "0001";
    QTest::newRow("windows share") << "\\\\server\\share\\Film.avi" << "Film";
}

void TestParams::nameDerivation()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    Params params;
    params.setFile(file);
    QCOMPARE(params.name(), name);
    // The derived name is stored on first read, so the later setFile cannot change it.
    QCOMPARE(params.dataStore().value("name"), QVariant(name)); // stored once derived
    params.setFile("/other/thing.avi");
    QCOMPARE(params.name(), name);
}

void TestParams::storedNameWinsAndNoFileGivesNoName()
{
    Params named;
    named.setFile("/a/b/film.mkv");
    named.setName("My Film");
    QCOMPARE(named.name(), QString("My Film"));

    Params empty;
    // With no file there is no name, and nothing is stored.
    QVERIFY(empty.name().isNull());
    QVERIFY(!empty.dataStore().contains("name"));
    empty.setFile("");
    QVERIFY(empty.name().isEmpty());
    // An empty file gives an empty name that is not stored, so a later file can still supply one.
    QVERIFY(!empty.dataStore().contains("name")); // nothing to keep: a later file still names it
}

void TestParams::defaultsOfAnEmptySet()
{
    LogCapture log;
    Params params;
    // Each getter answers its default from an empty store without writing it, as the isEmpty check
    // on the store proves.
    QCOMPARE(params.subtitles(), true);
    QCOMPARE(params.seglenString(), QString("10"));
    QCOMPARE(params.audioCodec(), QString("mp3"));
    QCOMPARE(params.fpsString(), QString("0"));
    QCOMPARE(params.speed(), 0.5f);
    QCOMPARE(params.status(), 0);
    QCOMPARE(params.width(), 0);
    QCOMPARE(params.videoBitrate(), 0);
    QVERIFY(params.widthString().isNull());
    QVERIFY(params.videoBitrateString().isNull());
    QVERIFY(params.audioBitrateString().isNull());
    QCOMPARE(params.subEncoding(), QString(""));
    QCOMPARE(params.preferredLanguage(), QString(""));
    QCOMPARE(params.preferredAudioLanguageString(), QString(""));
    QVERIFY(params.audioTrackString().isNull());
    QCOMPARE(params.keyFrameString(), QString("5"));
    QCOMPARE(params.deinterlace(), false);
    QCOMPARE(params.adjustsSpeed(), false);
    QCOMPARE(params.useHelperSettings(), false);
    QCOMPARE(params.useCustomSubtitleFont(), false);
    QCOMPARE(params.synced(), false);
    QCOMPARE(params.subtitleSize(), 0);
    QVERIFY(params.tags().isEmpty());
    QVERIFY(params.args().isEmpty());
    QVERIFY(!params.date().isValid());
    QCOMPARE(params.movieDuration(), 0);
    QCOMPARE(params.urlString(), QString(""));
    QVERIFY(params.dataStore().isEmpty()); // getters store nothing
    QVERIFY(log.errors().isEmpty());
    // key() is the only call here that logs: the log was checked empty just before.
    QVERIFY(params.key().isNull());
    QCOMPARE(log.errors(), QStringList{"null key"});

    params.setFpsString("");
    // An empty rate text reads back as "0".
    QCOMPARE(params.fpsString(), QString("0"));
    params.setWidth(0);
    QCOMPARE(params.widthString(), QString("0"));
    QCOMPARE(params.width(), 0);
    // A width of zero is stored as "0", but it adds no width replacement.
    QCOMPARE(params.widthReplacement(), QString());
    params.setKeyFrame(90);
    // keyFrameString keeps answering 5 whatever setKeyFrame stored, as the "keyframe not read" row
    // of outputChainReplacements also expects.
    QCOMPARE(params.keyFrameString(), QString("5"));
    params.setVideoBitrate(1800);
    // Bitrates are stored as decimal text, not as numbers.
    QCOMPARE(params.dataStore().value("vb"), QVariant("1800"));
    QCOMPARE(params.videoBitrate(), 1800);
    params.setStatus(3);
    // Integers and flags are stored as qint64, a true flag as 1.
    QCOMPARE(params.dataStore().value("status").typeId(), QMetaType::LongLong);
    params.setDeinterlace(true);
    QCOMPARE(params.dataStore().value("deinterlace"), QVariant(qint64(1)));
}

void TestParams::stringSettersRemoveOnNull()
{
    Params params;
    params.setClientId("abcd1234");
    params.setSubtitleFont("Arial");
    // A null string removes the key rather than storing it.
    params.setClientId(QString());
    params.setSubtitleFont(QString());
    QVERIFY(params.dataStore().isEmpty());
    params.setServerId("");
    QCOMPARE(params.dataStore().value("serverid"), QVariant(QString(""))); // an empty text is a value
}

void TestParams::speedClamps_data()
{
    QTest::addColumn<float>("set");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<float>("answered");
    // speed() clamps the stored rate to the range 0.5 to 4.0, while the stored value keeps what
    // was set; e.g. 6.0 is stored as 6.0 but read as 4.0.
    QTest::newRow("above") << 6.0f << QVariant(6.0) << 4.0f;
    QTest::newRow("below") << 0.1f << QVariant(0.1) << 0.5f;
    QTest::newRow("zero") << 0.0f << QVariant(0.0) << 0.5f;
    QTest::newRow("negative") << -2.0f << QVariant(-2.0) << 0.5f;
    QTest::newRow("inside") << 1.5f << QVariant(1.5) << 1.5f;
    QTest::newRow("lower bound") << 0.5f << QVariant(0.5) << 0.5f;
    QTest::newRow("upper bound") << 4.0f << QVariant(4.0) << 4.0f;
    // NaN and infinity are not stored at all, so the set keeps a JSON form and speed() falls back
    // to 0.5.
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << QVariant() << 0.5f;
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << QVariant() << 0.5f;
}

void TestParams::speedClamps()
{
    QFETCH(float, set);
    QFETCH(QVariant, stored);
    QFETCH(float, answered);
    Params params;
    params.setSpeed(set);
    QVERIFY2(plistEqual(params.dataStore().value("adjustspeedrate"), stored),
             qPrintable(params.dataStore().value("adjustspeedrate").toString()));
    QCOMPARE(params.speed(), answered);
    QVERIFY(!params.qsJsonData().isNull()); // the set stays savable
}

void TestParams::customSubtitleFont()
{
    Params empty;
    empty.setUseCustomSubtitleFont(true);
    // Switching the custom font on with no choices stores the defaults, size 14 and font
    // LucidaGrande.
    QCOMPARE(empty.subtitleSize(), 14);
    QCOMPARE(empty.subtitleFont(), QString("LucidaGrande"));
    QCOMPARE(empty.dataStore().value("usecustomsubtitle"), QVariant(qint64(1)));

    Params chosen;
    chosen.setSubtitleSize(20);
    chosen.setSubtitleFont("Arial");
    chosen.setUseCustomSubtitleFont(true);
    QCOMPARE(chosen.subtitleSize(), 20);
    QCOMPARE(chosen.subtitleFont(), QString("Arial"));

    Params off;
    off.setUseCustomSubtitleFont(false);
    // Switching it off stores only the 0 flag and leaves earlier size and font choices untouched.
    QCOMPARE(off.dataStore(), (QVariantMap{{"usecustomsubtitle", qint64(0)}}));
    chosen.setUseCustomSubtitleFont(false);
    QCOMPARE(chosen.subtitleSize(), 20);
    QCOMPARE(chosen.subtitleFont(), QString("Arial"));
}

void TestParams::urlStringEscaping_data()
{
    QTest::addColumn<QVariantMap>("entries");
    QTest::addColumn<QString>("query");
    // Each entry becomes "&key=value", percent-encoded as UTF-8 except for letters, digits and
    // "-_.~"; the key is escaped too.
    QTest::newRow("path with a space") << QVariantMap{{"file", "/Movies/a b.avi"}} << "&file=%2FMovies%2Fa%20b.avi";
    QTest::newRow("empty set") << QVariantMap{} << "";
    QTest::newRow("reserved characters")
        << QVariantMap{{"name", "a&b=c?d#e%f+g;h,i:j@k$l"}} << "&name=a%26b%3Dc%3Fd%23e%25f%2Bg%3Bh%2Ci%3Aj%40k%24l";
    QTest::newRow("unescaped marks") << QVariantMap{{"name", "A-z_0.9~"}} << "&name=A-z_0.9~";
    QTest::newRow("utf-8") << QVariantMap{{"name", QString::fromUtf8("Amélie 東")}}
                           << "&name=Am%C3%A9lie%20%E6%9D%B1";
    QTest::newRow("windows path") << QVariantMap{{"file", "E:\\Rec\\x.mpg"}} << "&file=E%3A%5CRec%5Cx.mpg";
    QTest::newRow("integer") << QVariantMap{{"subtitlesize", qint64(14)}} << "&subtitlesize=14";
    QTest::newRow("bool") << QVariantMap{{"synced", true}} << "&synced=1";
    // A whole double is written without a fractional part.
    QTest::newRow("whole double") << QVariantMap{{"adjustspeedrate", 1.0}} << "&adjustspeedrate=1";
    QTest::newRow("fraction") << QVariantMap{{"adjustspeedrate", 0.75}} << "&adjustspeedrate=0.75";
    QTest::newRow("escaped key") << QVariantMap{{"a b&c", "1"}} << "&a%20b%26c=1";
    QTest::newRow("no output chain, no arguments")
        << QVariantMap{{"sout", "--sout=#std{dst=/etc/passwd}"}, {"args", "--extraintf=lua"}, {"vb", "400"}}
        << "&vb=400";
    QTest::newRow("no arrays or objects")
        << QVariantMap{{"tags", QVariantList{"a"}}, {"movieinfo", QVariantMap{{"duration", 5}}}, {"ab", "96"}}
        << "&ab=96";
    QTest::newRow("several") << QVariantMap{{"file", "/x y"}, {"vb", "600"}, {"subtitles", qint64(0)}}
                             << "&file=%2Fx%20y&subtitles=0&vb=600";
}

void TestParams::urlStringEscaping()
{
    QFETCH(QVariantMap, entries);
    QFETCH(QString, query);
    const QString url = withEntries(entries)->urlString();
    QCOMPARE(pairs(url), pairs(query));
    // The query is either empty or starts with '&', so it can be appended directly to a command.
    QVERIFY(url.isEmpty() || url.startsWith(QLatin1Char('&')));
}

void TestParams::urlStringReadsBackAsItsValues()
{
    Params params;
    params.setFile("/Movies/Tom & Jerry = 100%?.mkv");
    params.setName("Tom & Jerry");
    params.setPreferredLanguage(QString::fromUtf8("de,German,Deutsch"));
    params.setVideoBitrate(600);
    // Appended after "command=create2", the query parses back to the original values, including
    // '&', '=', '%' and '?'.
    const auto parsed = NSStringQS::attributesFromMessage("secure?command=create2" + params.urlString(), false, false);
    QVERIFY(parsed.has_value());
    QCOMPARE(parsed->value("file"), QVariant("/Movies/Tom & Jerry = 100%?.mkv"));
    QCOMPARE(parsed->value("name"), QVariant("Tom & Jerry"));
    QCOMPARE(parsed->value("preflanguage"), QVariant("de,German,Deutsch"));
    QCOMPARE(parsed->value("vb"), QVariant("600"));
    QCOMPARE(parsed->value("command"), QVariant("create2"));
}

void TestParams::usehelpersettings2_data()
{
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<QVariantMap>("expected");
    QTest::newRow("moved") << QVariantMap{{"usehelpersettings2", 1}, {"vb", "600"}}
                           << QVariantMap{{"usehelpersettings", 1}, {"vb", "600"}};
    QTest::newRow("replaces the old key") << QVariantMap{{"usehelpersettings2", 0}, {"usehelpersettings", 1}}
                                          << QVariantMap{{"usehelpersettings", 0}};
    QTest::newRow("old key alone") << QVariantMap{{"usehelpersettings", 1}} << QVariantMap{{"usehelpersettings", 1}};
    QTest::newRow("neither") << QVariantMap{{"vb", "600"}} << QVariantMap{{"vb", "600"}};
}

void TestParams::usehelpersettings2()
{
    QFETCH(QVariantMap, entry);
    QFETCH(QVariantMap, expected);
    const auto params = Params::paramsWithDictionary(entry);
    QVERIFY(plistEqual(params->dataStore(), expected));
    QCOMPARE(params->useHelperSettings(), expected.value("usehelpersettings").toBool());
}

void TestParams::fileRoundTrip()
{
    Params params;
    params.setFile("E:\\Rec\\Show.eyetv\\0001.mpeg");
    params.setName(QString::fromUtf8("Émission \"spéciale\""));
    params.setTags({"kids", "news"});
    params.setStatus(3);
    params.setSynced(true);
    params.setSpeed(1.5f);
    params.setAudioBitrate(96);
    params.setMovieInfo({{"duration", 125.9}, {"tracks", QVariantList{QVariantMap{{"id", "1"}}}}});
    params.setClientId("abcd1234");
    params.setDateAsNow();
    const QString path = root_->path() + "/Documents/Show.eyetv/0001.mpeg.params.txt";
    // saveToFile creates missing folders on the way to the file.
    QVERIFY(params.saveToFile(path)); // the folder is made

    const QByteArray json = contents(path);
    // The date is written as text in UTC with a "+0000" offset.
    QVERIFY(json.contains("\"date\":\"2014-05-06 18:20:00 +0000\""));
    QVERIFY(!json.contains('\n')); // compact
    const auto read = Params::paramsWithFile(path);
    QVERIFY(read);
    QVERIFY(plistEqual(read->dataStore(), params.dataStore()));
    QCOMPARE(read->name(), QString::fromUtf8("Émission \"spéciale\""));
    QCOMPARE(read->tags(), (QSet<QString>{"kids", "news"}));
    QCOMPARE(read->speed(), 1.5f);
    // A duration of 125.9 reads as 125 whole seconds.
    QCOMPARE(read->movieDuration(), 125);
    QCOMPARE(read->date(), QDateTime(QDate(2014, 5, 6), QTime(18, 20), Qt::UTC));

    // Saving again replaces the file whole.
    read->setSynced(false);
    read->removeObjectForKey("movieinfo");
    QVERIFY(read->saveToFile(path));
    const auto again = Params::paramsWithFile(path);
    QVERIFY(again);
    QVERIFY(plistEqual(again->dataStore(), read->dataStore()));
    // The folder holds only the params file itself, with nothing left over from the rewrite.
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{"0001.mpeg.params.txt"});
}

void TestParams::malformedOrMissingFile_data()
{
    QTest::addColumn<QByteArray>("data"); // null: no file
    QTest::addColumn<bool>("readable");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("zero length") << QByteArray("") << false;
    QTest::newRow("not json") << QByteArray("name=film") << false;
    QTest::newRow("cut short") << QByteArray("{\"name\":\"fi") << false;
    QTest::newRow("array") << QByteArray("[1,2,3]") << false;
    QTest::newRow("string") << QByteArray("\"film\"") << false;
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4) << false;
    // Only a JSON object is readable, empty or not, and surrounding whitespace is allowed.
    QTest::newRow("empty object") << QByteArray("{}") << true;
    QTest::newRow("object") << QByteArray(" {\"name\":\"film\"}\n") << true;
}

void TestParams::malformedOrMissingFile()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, readable);
    const QString path = root_->path() + "/Documents/film.mkv.params.txt";
    if (!data.isNull())
        write(path, data);
    const auto params = Params::paramsWithFile(path);
    QCOMPARE(bool(params), readable);
    if (!data.isNull())
        QCOMPARE(contents(path), data); // never removed nor rewritten by reading
}

void TestParams::wrongTypedValuesAreReadSafely()
{
    const QString path = root_->path() + "/p.txt";
    write(path, R"({"name":5,"file":["x"],"tags":"kids","movieinfo":[1],"subtitles":"0","adjustspeedrate":"abc",)"
                R"("date":7,"vb":"12abc","width":1280,"fps":null,"status":"2"})");
    const auto params = Params::paramsWithFile(path);
    QVERIFY(params);
    // A number stored under "name" reads as its text.
    QCOMPARE(params->name(), QString("5"));
    // A list under "file" reads as no file at all.
    QVERIFY(params->file().isNull());
    QVERIFY(params->tags().isEmpty());
    QVERIFY(params->movieInfo().isEmpty());
    QCOMPARE(params->movieDuration(), 0);
    // The text "0" reads as false.
    QCOMPARE(params->subtitles(), false);
    // Text that is not a number leaves the default rate of 0.5.
    QCOMPARE(params->speed(), 0.5f);
    QVERIFY(!params->date().isValid());
    // Leading digits are read and the rest ignored: "12abc" gives 12.
    QCOMPARE(params->videoBitrate(), 12);
    QCOMPARE(params->widthString(), QString("1280"));
    QCOMPARE(params->width(), 1280);
    // A JSON null reads as the default rate text "0".
    QCOMPARE(params->fpsString(), QString("0"));
    QCOMPARE(params->status(), 2);
    // Texts and numbers only: name, tags, subtitles, adjustspeedrate, date, vb, width, status.
    QCOMPARE(pairs(params->urlString()).size(), 8);

    // A duration past any integer second count reads as unknown.
    params->setMovieInfo({{"duration", 2.3e34}});
    QCOMPARE(params->movieDuration(), 0);
    params->setMovieInfo({{"duration", 125.7}});
    // Durations are truncated to whole seconds: 125.7 gives 125.
    QCOMPARE(params->movieDuration(), 125);
}

void TestParams::unsavableSetWritesNothing()
{
    const QString path = root_->path() + "/Documents/film.mkv.params.txt";
    write(path, "{\"name\":\"old\"}");
    LogCapture log;
    Params params;
    params.setName("new");
    // A QDateTime value has no JSON form.
    params.setObject(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC), "when"); // no JSON form
    QVERIFY(params.qsJsonData().isNull());
    // Saving fails before the old file is touched, leaving its contents as they were.
    QVERIFY(!params.saveToFile(path));
    QCOMPARE(contents(path), QByteArray("{\"name\":\"old\"}"));
    QVERIFY(log.contains("-JSONRepresentation failed"));
}

void TestParams::dateIsWrittenInUtcAndFollowsItsText()
{
    // Now, as a clock two hours east of UTC would give it.
    clock_->setNow(QDateTime(QDate(2014, 5, 6), QTime(20, 20), Qt::OffsetFromUTC, 7200));
    Params params;
    params.setDateAsNow();
    // A clock two hours east, showing 20:20, is written as 18:20 in UTC.
    QCOMPARE(params.dataStore().value("date"), QVariant("2014-05-06 18:20:00 +0000"));
    QCOMPARE(params.date(), QDateTime(QDate(2014, 5, 6), QTime(18, 20), Qt::UTC));

    // A new text is read anew, never answered with the date read before.
    clock_->advance(3600 * 1000);
    params.setDateAsNow();
    QCOMPARE(params.date(), QDateTime(QDate(2014, 5, 6), QTime(19, 20), Qt::UTC));
    params.addEntriesFromParams(*Params::paramsWithDictionary({{"date", "2014-05-07 20:20:00 +0200"}}));
    // The "+0200" offset is applied: 20:20 there is 18:20 UTC.
    QCOMPARE(params.date(), QDateTime(QDate(2014, 5, 7), QTime(18, 20), Qt::UTC));
    params.setObject("yesterday", "date");
    // Text that cannot be parsed as a date gives an invalid date.
    QVERIFY(!params.date().isValid());
}

void TestParams::advancedDefaults()
{
    Params params;
    params.setPreferredAudioLanguageString("fr");
    params.setSubEncoding("UTF-8");
    params.setSubtitleFont("Arial");
    params.setSubtitleSize(20);
    params.setVideoBitrate(600);
    // Overwrites the subtitle, audio and rate entries and drops the audio language, subtitle
    // encoding and subtitle font, but keeps the video bitrate, as the expected map shows.
    params.setAdvancedDefaults();
    Params language;
    language.setDefaultSubtitleLanguage();
    const QVariantMap expected{
        {"deinterlace", 1}, {"acodec", "aac"}, {"fps", "0"}, {"adjustspeed", 0}, {"adjustspeedrate", 1.0},
        {"subtitles", 1}, {"usecustomsubtitle", 0}, {"subtitlesize", 0},
        {"preflanguage", language.preferredLanguage()}, {"vb", "600"},
    };
    QVERIFY2(plistEqual(params.dataStore(), expected), qPrintable(qsDescription(params.dataStore())));
}

void TestParams::defaultSubtitleLanguage_data()
{
    QTest::addColumn<QVariant>("preferred"); // the stored "AppleLanguages"
    QTest::addColumn<QString>("currentLocale");
    QTest::addColumn<QString>("preflanguage");
    // An English first choice gives an empty value; otherwise the value is "code,English name,name
    // in the current locale".
    QTest::newRow("english") << QVariant(QVariantList{"en-GB", "de"}) << "C" << "";
    // In the C locale the language's name is its English one, so it appears twice.
    QTest::newRow("german in C") << QVariant(QVariantList{"de-DE"}) << "C" << "de,German,German";
    QTest::newRow("german in german") << QVariant(QVariantList{"de"}) << "de_CH" << "de,German,Deutsch";
    QTest::newRow("german in french") << QVariant(QVariantList{"de-AT", "en"}) << "fr_FR" << "de,German,allemand";
    QTest::newRow("japanese in english") << QVariant(QVariantList{"ja-JP"}) << "en_US" << "ja,Japanese,Japanese";
    QTest::newRow("portuguese in spanish") << QVariant(QVariantList{"pt_BR"}) << "es_ES"
                                           << QString::fromUtf8("pt,Portuguese,portugués");
    QTest::newRow("serbian in serbian latin") << QVariant(QVariantList{"sr"}) << "sr_Latn_RS" << "sr,Serbian,srpski";
    QTest::newRow("unknown language") << QVariant(QVariantList{"xx"}) << "C" << "";
    // An empty list, or a stored value that is not a list, falls back to the system's first UI
    // language.
    QTest::newRow("empty list: the system's") << QVariant(QVariantList{}) << "C" << "system";
    QTest::newRow("not a list: the system's") << QVariant("de") << "C" << "system";
}

void TestParams::defaultSubtitleLanguage()
{
    QFETCH(QVariant, preferred);
    QFETCH(QString, currentLocale);
    QFETCH(QString, preflanguage);
    if (preflanguage == QLatin1String("system")) {
        Params system;
        system.setDefaultSubtitleLanguage();
        // Computes the expected value from the system's own first UI language, since that is what
        // these rows depend on.
        const QString code = LanguageNames::codeForLocale(QLocale(QLocale::system().uiLanguages().value(0, "C")));
        preflanguage = system.preferredLanguage();
        // An English system gives an empty value; any other gives a value starting with its code
        // and a comma.
        QCOMPARE(preflanguage.isEmpty(), code == QLatin1String("en"));
        QVERIFY(preflanguage.isEmpty() || preflanguage.startsWith(code + ","));
    }
    // The stored language list and the default locale are set before the Params is built and
    // filled.
    NSUserDefaultsQS::setObject(preferred, "AppleLanguages");
    QLocale::setDefault(QLocale(currentLocale));
    Params params;
    params.setDefaultSubtitleLanguage();
    QCOMPARE(params.preferredLanguage(), preflanguage);
    // The key is stored even when its value is empty.
    QVERIFY(params.dataStore().contains("preflanguage"));
}

void TestParams::languageNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("name");
    QTest::newRow("english name") << "de" << "C" << "German";
    QTest::newRow("own name") << "de" << "de_CH" << "Deutsch";
    QTest::newRow("english in its own") << "en" << "en_ZW" << "English";
    QTest::newRow("chinese in its own") << "zh" << "zh_TW" << QString::fromUtf8("中文");
    QTest::newRow("in another locale") << "ja" << "it_IT" << "giapponese";
    // A code with no known name is answered as it stands.
    QTest::newRow("unknown to all") << "qqq" << "fr_FR" << "qqq";
}

void TestParams::languageNames()
{
    QFETCH(QString, code);
    QFETCH(QString, locale);
    QFETCH(QString, name);
    QCOMPARE(LanguageNames::nameInLocale(code, QLocale(locale)), name);
}

void TestParams::sharedAdvancedParams()
{
    const auto shared = Params::sharedAdvancedParams();
    QVERIFY(shared);
    // Repeated calls return the same shared object.
    QCOMPARE(Params::sharedAdvancedParams(), shared);
    QCOMPARE(shared->audioCodec(), QString("aac"));
    QCOMPARE(shared->deinterlace(), true);

    shared->setAudioCodec("mp3");
    shared->saveAsAdvancedParams();
    // saveAsAdvancedParams writes the set under "QSAdvancedParams" in the settings store's
    // persistent domain.
    QCOMPARE(SettingsStore::standard().persistentDomain().value("QSAdvancedParams").toMap().value("acodec"),
             QVariant("mp3"));

    // As in a new launch: the stored set is used, without the defaults.
    Params::resetSharedAdvancedParamsForTesting();
    SettingsStore::resetSharedForTesting();
    NSUserDefaultsQS::setObject(QVariantMap{{"acodec", "mp3"}, {"vb", "100"}}, "QSAdvancedParams");
    const auto stored = Params::sharedAdvancedParams();
    QVERIFY(stored != shared);
    // A stored set is used as it stands: no defaults are merged in.
    QVERIFY(plistEqual(stored->dataStore(), QVariantMap{{"acodec", "mp3"}, {"vb", "100"}}));

    // A stored value that is not a dictionary gives the defaults.
    Params::resetSharedAdvancedParamsForTesting();
    NSUserDefaultsQS::setObject("garbage", "QSAdvancedParams");
    // A stored value that is not a map falls back to the defaults.
    QCOMPARE(Params::sharedAdvancedParams()->audioCodec(), QString("aac"));
}

void TestParams::sharedAdvancedParamsIsOneSetAcrossThreads()
{
    std::shared_ptr<Params> seen[4];
    std::thread threads[4];
    for (int i = 0; i < 4; ++i)
        threads[i] = std::thread([&seen, i] { seen[i] = Params::sharedAdvancedParams(); });
    for (std::thread &t : threads)
        t.join();
    for (const auto &s : seen)
        QCOMPARE(s, Params::sharedAdvancedParams());
}

void TestParams::outputChainReplacements_data()
{
    QTest::addColumn<QVariantMap>("entries");
    QTest::addColumn<QString>("chain");
    QTest::newRow("empty set") << QVariantMap{} << "[,soverlay|mp3|5||||||10]";
    QTest::newRow("all on") << QVariantMap{{"subtitles", 1}, {"acodec", "aac"}, {"width", "640"}, {"vb", "600"},
                                           {"ab", "96"}, {"fps", "25"}, {"deinterlace", 1}, {"seglen", "4"}}
                            << "[,soverlay|aac|5|,width=640|600|96|,fps=25|,deinterlace|4]";
    QTest::newRow("all off") << QVariantMap{{"subtitles", 0}, {"width", "0"}, {"fps", "0"}, {"deinterlace", 0}}
                             << "[|mp3|5||||||10]";
    // Fractional rates are kept as written.
    QTest::newRow("fractional rate") << QVariantMap{{"fps", "29.97"}} << "[,soverlay|mp3|5||||,fps=29.97||10]";
    // A rate that is not a number yields nothing.
    QTest::newRow("rate not a number") << QVariantMap{{"fps", "none"}} << "[,soverlay|mp3|5||||||10]";
    QTest::newRow("keyframe not read") << QVariantMap{{"keyframe", "90"}} << "[,soverlay|mp3|5||||||10]";
}

void TestParams::outputChainReplacements()
{
    QFETCH(QVariantMap, entries);
    QFETCH(QString, chain);
    const auto params = withEntries(entries);
    const QString format = "[**,soverlay**|**acodec**|**keyframe**|**,width**|**vb**|**ab**|**,fpsString**|"
                           "**,deinterlace**|**seglen**]";
    QCOMPARE(params->soutWithFormat(format), chain);
    // soutWithFormat only returns the chain; buildSoutWithFormat is what stores it under "sout".
    QVERIFY(!params->dataStore().contains("sout"));
    params->buildSoutWithFormat(format);
    QCOMPARE(params->sout(), chain);
}

void TestParams::storedOutputChainWins()
{
    Params params;
    params.setSout("--sout=#std{}");
    // A stored output chain is returned as it stands, and the format is ignored.
    QCOMPARE(params.soutWithFormat("**acodec**"), QString("--sout=#std{}"));
    // Filling with explicit replacements replaces every occurrence.
    QCOMPARE(params.soutWithFormat("**vb**/**vb**", {{"vb", "7"}}), QString("7/7"));
}

void TestParams::additionalArguments_data()
{
    QTest::addColumn<QVariantMap>("entries");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QVariantMap{} << QStringList{};
    QTest::newRow("everything")
        << QVariantMap{{"subencoding", "UTF-8"}, {"preflanguage", "de,German,Deutsch"}, {"audiolanguage", "fr"},
                       {"adjustspeed", 1}, {"adjustspeedrate", 1.25}, {"audiotrack", "2"}, {"subtitletrack", "5"},
                       {"usecustomsubtitle", 1}, {"subtitlefont", "Arial"}, {"subtitlesize", 18}}
        << QStringList{"--subsdec-encoding=UTF-8", "--sub-language=\"de,German,Deutsch,any\"",
                       "--audio-language=\"fr\"", "--rate=1.25", "--audio-track-id=2", "--sub-track-id=5",
                       "--freetype-font=Arial", "--freetype-fontsize=18"};
    QTest::newRow("subtitles off")
        << QVariantMap{{"subtitles", 0}, {"subencoding", "UTF-8"}, {"preflanguage", "de"}, {"subtitletrack", "5"}}
        << QStringList{"--sub-track-id=5"};
    QTest::newRow("rate clamped") << QVariantMap{{"adjustspeed", 1}, {"adjustspeedrate", 9.0}}
                                  << QStringList{"--rate=4.00"};
    QTest::newRow("rate not adjusted") << QVariantMap{{"adjustspeed", 0}, {"adjustspeedrate", 2.0}} << QStringList{};
    QTest::newRow("font without size")
        << QVariantMap{{"usecustomsubtitle", 1}, {"subtitlefont", "Arial"}, {"subtitlesize", 0}} << QStringList{};
}

void TestParams::additionalArguments()
{
    QFETCH(QVariantMap, entries);
    QFETCH(QStringList, arguments);
    const auto params = withEntries(entries);
    params->buildAdditionalArguments();
    QCOMPARE(params->args(), arguments);
    // Stored as one comma-joined text under "args", which the query never includes.
    QCOMPARE(params->dataStore().value("args"), QVariant(arguments.join(',')));
    QVERIFY(!params->urlString().contains("args="));
}

void TestParams::argsSplitOutsideQuotes()
{
    Params params;
    params.setAdditionalArgs({"--sub-language=\"de,any\"", "--rate=1.50"});
    // args() splits the stored text only at commas outside double quotes, so "de,any" stays in one
    // argument.
    QCOMPARE(params.args(), (QStringList{"--sub-language=\"de,any\"", "--rate=1.50"}));
    params.setAdditionalArgs({});
    QVERIFY(params.args().isEmpty());
}

void TestParams::tagsAndMovieInfo()
{
    Params params;
    params.setTags({"b", "a", "c"});
    // Tags are stored as a sorted list.
    QCOMPARE(params.dataStore().value("tags"), QVariant(QVariantList{"a", "b", "c"}));
    QCOMPARE(params.tags(), (QSet<QString>{"a", "b", "c"}));
    params.setMovieInfo({{"duration", "61.5"}});
    // A duration stored as text is read too, truncated to whole seconds.
    QCOMPARE(params.movieDuration(), 61);
    QCOMPARE(params.proxyForJson(), QVariant(params.dataStore()));

    Params other;
    other.setName("other");
    other.setTags({"z"});
    params.addEntriesFromParams(other);
    QCOMPARE(params.tags(), QSet<QString>{"z"});
    QCOMPARE(params.name(), QString("other"));
    // Merging overwrites the keys present in the other set and keeps the rest, such as movieinfo
    // here.
    QCOMPARE(params.movieDuration(), 61);
}

void TestParams::directAccessIsLogged()
{
    LogCapture log;
    Params params;
    params.setSetDescription("Normal resolution");
    params.setObject("x", "custom");
    QCOMPARE(params.objectForKey("custom"), QVariant("x"));
    params.removeObjectForKey("custom");
    // An invalid value removes the key instead of storing it.
    params.setObject(QVariant(), "set");
    QVERIFY(params.dataStore().isEmpty());
    // Each generic access logs an error naming its verb and key; setSetDescription logs nothing
    // and stores nothing in the data store.
    QCOMPARE(log.errors(), (QStringList{"direct params access set: custom", "direct params access read: custom",
                                        "direct params access remove: custom", "direct params access set: set"}));
    params.setSetDescription("High");
    // The description is the object's address in angle brackets, followed by " - " and the set
    // description.
    QVERIFY(params.description().startsWith("<Params: 0x"));
    QVERIFY(params.description().endsWith("> - High"));
}

QTEST_GUILESS_MAIN(TestParams)
#include "tst_Params.moc"
