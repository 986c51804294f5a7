/*
 * Checks the Presets class through Qt Test. It covers the fixed simple and advanced preset tables,
 * the encoding and language lists, and how settingsDictionary turns stored user defaults into a
 * parameter map for each preset mode. It also covers how new jobs are composed into Params with a
 * query string or an output chain, and the static checkString and translate helpers. init gives
 * every test a temporary data root, fresh shared settings with QSSimpleSettingsChoice registered
 * as 1, reset shared advanced parameters and a fake clock at a fixed instant. cleanup tears these
 * down and restores the C locale. Each data-driven case pairs a _data slot that builds named rows
 * with a slot of the same name that fetches and checks them.
 */
#include "foundation/NSUserDefaultsQS.h"
#include "helperlink/Presets.h"
#include "platform/PlistEqual.h"
#include "platform/SettingsStore.h"
#include "support/FakeClock.h"
#include "support/TempDataRoot.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

namespace {
// Translates preset words as a German catalogue would.
class GermanWords final : public QTranslator
{
public:
    // Answers only for the "Presets" context. For any other context, or a source text missing from
    // the table, it returns an empty string, which QCoreApplication treats as no translation, so
    // the English text is kept.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "Presets") != 0)
            return {};
        // "Standard" maps to text that itself contains "Normal", which also has an entry. The row
        // "translation not translated again" uses this pair to prove that replaced text is not
        // scanned a second time.
        static const QHash<QString, QString> words{
            {"High", "Hoch"},
            {"Higher", QString::fromUtf8("Höher")},
            {"Very high", "Sehr hoch"},
            {"resolution", QString::fromUtf8("Auflösung")},
            {"Low", "Niedrig"},
            {"Low Bandwidth", "Geringe Bandbreite"},
            {"Normal", "Mittel"},
            {"Standard", QString::fromUtf8("Normale Qualität")},
            {"HD", "HD-Qualität"},
        };
        return words.value(QString::fromUtf8(sourceText));
    }
    // Reports content although no catalogue file is loaded, so the translator is not treated as
    // empty once installed.
    bool isEmpty() const override { return false; }
};

// Takes the map by value, so dropping "date" leaves the caller's map untouched. The date stamp is
// checked on its own against the fake clock.
QVariantMap withoutDate(QVariantMap map)
{
    map.remove("date");
    return map;
}

// Used only as the QVERIFY2 failure message, so a mismatch prints the whole dictionary that was
// actually produced.
QString describe(const QVariantMap &map)
{
    return qsDescription(map);
}
} // namespace

// QTest runs each private slot as one test case in declaration order, calling init before and
// cleanup after every case and every data row.
class TestPresets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void simplePresetTable();
    void advancedListsAndTables();
    void languageList();
    void languageListNamesInTheCurrentLocale();
    void languageLookups();
    void settingsDictionaryModes_data();
    void settingsDictionaryModes();
    void dvdPathLosesOneTrailingSlash_data();
    void dvdPathLosesOneTrailingSlash();
    void newJobComposition_data();
    void newJobComposition();
    void composingLeavesThePresetsAlone();
    void outputChainTemplate();
    void jobWithOutputChain();
    void checkString_data();
    void checkString();
    void translateReplacesWholePresetWords_data();
    void translateReplacesWholePresetWords();
    void sharedPresets();

private:
    // Holds the temporary data directory for one test. cleanup resets it last, after the shared
    // stores that may use it.
    std::unique_ptr<TempDataRoot> root_;
    // Its fixed time becomes the "date" entry that settingsDictionaryModes checks, which keeps
    // that value the same on every run.
    std::unique_ptr<FakeClock> clock_;
};

// QSSimpleSettingsChoice is registered as a default rather than stored. Rows with no stored choice
// therefore still select index 1, the Normal preset, as the row "simple, registered choice" shows.
void TestPresets::init()
{
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
    // As registered at start-up.
    SettingsStore::standard().registerDefaults({{"QSSimpleSettingsChoice", qint64(1)}});
    Params::resetSharedAdvancedParamsForTesting();
    clock_ = std::make_unique<FakeClock>(QDateTime(QDate(2014, 5, 6), QTime(18, 20), Qt::UTC));
}

void TestPresets::cleanup()
{
    // The locale is restored because languageListNamesInTheCurrentLocale changes the default. The
    // shared Presets are reset so a later sharedPresets call builds them again.
    QLocale::setDefault(QLocale::c());
    Presets::resetSharedForTesting();
    Params::resetSharedAdvancedParamsForTesting();
    SettingsStore::resetSharedForTesting();
    clock_.reset();
    root_.reset();
}

// The four simple presets, in the order that QSSimpleSettingsChoice indexes them: 0 is Low
// Bandwidth, 1 Normal, 2 High and 3 Very high. Every value is a string, and only Low Bandwidth
// carries a framerate.
void TestPresets::simplePresetTable()
{
    Presets presets;
    const QList<QVariantMap> expected{
        {{"set", "Low Bandwidth"}, {"good", "Good for slower networks"}, {"ab", "64"}, {"vb", "200"},
         {"framerate", "15"}, {"keyframe", "45"}, {"width", "480"}},
        {{"set", "Normal resolution"}, {"good", "Good for normal use"}, {"ab", "96"}, {"vb", "600"},
         {"keyframe", "90"}, {"width", "640"}},
        {{"set", "High resolution"}, {"good", "Good for iPad - requires fast network"}, {"ab", "128"}, {"vb", "1800"},
         {"keyframe", "90"}, {"width", "960"}},
        {{"set", "Very high resolution"}, {"good", "HD for Apple TV - requires super fast network!"}, {"ab", "128"},
         {"vb", "2500"}, {"keyframe", "90"}, {"width", "1280"}},
    };
    QCOMPARE(presets.simplifiedPresets().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QVERIFY2(plistEqual(presets.simplifiedPresets().at(i)->dataStore(), expected.at(i)),
                 qPrintable(describe(presets.simplifiedPresets().at(i)->dataStore())));
}

void TestPresets::advancedListsAndTables()
{
    Presets presets;
    // Joins each row's stored value with its description, for example "480/Normal", so one compare
    // checks order, value and label together.
    auto rows = [](const Presets::ParamsList &list, const QString &key) {
        QStringList result;
        for (const auto &row : list)
            result << row->dataStore().value(key).toString() + "/" + row->setDescription();
        return result;
    };
    // Width "0" means keep the original width. It sits at index 4, the index that the advanced row
    // "advanced 4 0 3" selects.
    QCOMPARE(rows(presets.widthPresets(), "width"),
             (QStringList{"480/Normal", "640/High", "960/Higher", "1280/HD", "0/As original"}));
    QCOMPARE(rows(presets.videoBitratePresets(), "vb"),
             (QStringList{"200/Low", "600/Medium", "1800/High", "2500/Higher"}));
    QCOMPARE(rows(presets.audioPresets(), "ab"), (QStringList{"64/Low", "96/Normal", "128/High", "192/Higher"}));
    // framerates and framerateDescriptions are parallel lists, so "0" pairs with "Framerate of
    // original".
    QCOMPARE(presets.framerates(), (QStringList{"25", "29.97", "23.976", "15", "0"}));
    QCOMPARE(presets.framerateDescriptions(),
             (QStringList{"PAL", "NTSC", "Film", "Low Bandwidth", "Framerate of original"}));
    // The encodings and encodingDescriptions are parallel lists of 42 entries. Index 0 is the
    // empty encoding, described as the Windows-1252 default. A lookup of an unknown encoding
    // yields an empty string rather than an error.
    QCOMPARE(presets.encodings().size(), 42);
    QCOMPARE(presets.encodingDescriptions().size(), 42);
    QCOMPARE(presets.encodings().first(), QString(""));
    QCOMPARE(presets.encodingDescriptions().first(), QString("Default (Windows-1252)"));
    QCOMPARE(presets.encodings().at(34), QString("Shift_JIS"));
    QCOMPARE(presets.encodingDescriptions().at(34), QString("Japanese (Shift JIS)"));
    QCOMPARE(presets.encodings().last(), QString("Windows-1258"));
    QCOMPARE(presets.encodingDescriptions().last(), QString("Vietnamese (Windows-1258)"));
    QCOMPARE(presets.encodingDescriptionForEncoding("UTF-8"), QString("Universal (UTF-8)"));
    QCOMPARE(presets.encodingDescriptionForEncoding(""), QString("Default (Windows-1252)"));
    QCOMPARE(presets.encodingDescriptionForEncoding("EBCDIC"), QString(""));
}

void TestPresets::languageList()
{
    Presets presets;
    const QList<Language> &list = presets.languageList();
    QVERIFY(list.size() > 100);
    QCOMPARE(list.first().name(), QString("Default"));
    QCOMPARE(list.first().settingString(), QString(""));
    // The default entry's setting is empty, so its expanded description is the name, a space and
    // nothing else.
    QCOMPARE(list.first().expandedDescription(), QString("Default "));
    // The check starts at i = 2, so the default entry at index 0 is exempt from the
    // case-insensitive alphabetical order.
    for (qsizetype i = 2; i < list.size(); ++i)
        QVERIFY2(QString::compare(list.at(i - 1).name(), list.at(i).name(), Qt::CaseInsensitive) <= 0,
                 qPrintable(list.at(i - 1).name() + " / " + list.at(i).name()));
    QSet<QString> codes;
    // Index 0, the default, is skipped. Every other setting holds exactly three comma-separated
    // fields, and the first field, the language code, must be unique across the list.
    for (qsizetype i = 1; i < list.size(); ++i) {
        const QString code = list.at(i).settingString().section(',', 0, 0);
        QVERIFY2(!codes.contains(code), qPrintable(code)); // one entry per language
        codes.insert(code);
        QCOMPARE(list.at(i).settingString().count(','), 2);
    }
    QCOMPARE(presets.languageDescriptionForLanguageSetting("de,German,Deutsch"), QString("German"));
    QCOMPARE(presets.languageDescriptionForLanguageSetting("fr,French,français"), QString("French"));
    QCOMPARE(presets.languageDescriptionForLanguageSetting("ja,Japanese,日本語"), QString("Japanese"));
    QCOMPARE(presets.languageDescriptionForLanguageSetting(""), QString("Default"));
    // A well-formed setting that matches no entry gives an empty description.
    QCOMPARE(presets.languageDescriptionForLanguageSetting("xx,Nothing,Nothing"), QString(""));
}

void TestPresets::languageListNamesInTheCurrentLocale()
{
    // The French locale is in force while the Presets are built, which is when the language names
    // are fixed.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    Presets presets;
    // The table is in the language current when the presets were (re)loaded, even when it is
    // first read after a change.
    QLocale::setDefault(QLocale::c());
    // Names in the current locale; settings keep the English and the language's own name.
    QCOMPARE(presets.languageDescriptionForLanguageSetting("de,German,Deutsch"), QString("allemand"));
    QCOMPARE(presets.languageDescriptionForLanguageSetting("fr,French,français"), QString("français"));
    QCOMPARE(presets.languageDescriptionForLanguageSetting("en,English,English"), QString("anglais"));
    // Reloading under the restored C locale rebuilds the table, so the English names come back.
    presets.reloadPresets();
    QCOMPARE(presets.languageDescriptionForLanguageSetting("de,German,Deutsch"), QString("German"));
}

void TestPresets::languageLookups()
{
    Presets presets;
    // Renaming the first item also changes what the empty setting looks up to.
    presets.setDescriptionForFirstLanguageItem("Automatic");
    QCOMPARE(presets.languageList().first().name(), QString("Automatic"));
    QCOMPARE(presets.languageDescriptionForLanguageSetting(""), QString("Automatic"));
    // expandedDescription is "name (setting)". With an empty setting it becomes "name " with no
    // parentheses, as the next line shows.
    const Language german = Language::languageWithDescription("German", "de,German,Deutsch");
    QCOMPARE(german.expandedDescription(), QString("German (de,German,Deutsch)"));
    QCOMPARE(Language::languageWithDescription("Default", "").expandedDescription(), QString("Default "));
}

// QSReelcastPresetMode chooses how the dictionary is built. The rows show these modes: 0 or absent
// is simple, using the preset at QSSimpleSettingsChoice. 1 is advanced, with three indices into
// the width, video and audio tables. 2 is manual numbers. 4 uses a preset when the choice is in
// range and custom values otherwise. 3, 5 and -1 give nothing but the date.
void TestPresets::settingsDictionaryModes_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QVariantMap>("expected"); // without "date"
    const QVariantMap normal{{"set", "Normal resolution"}, {"good", "Good for normal use"}, {"ab", "96"},
                             {"vb", "600"}, {"keyframe", "90"}, {"width", "640"}};
    const QVariantMap custom{{"vb", "400"}, {"width", "640"}, {"ab", "100"}, {"set", "Custom"}};
    QTest::newRow("simple, registered choice") << QVariantMap{} << normal;
    QTest::newRow("simple, normal") << QVariantMap{{"QSReelcastPresetMode", 0}, {"QSSimpleSettingsChoice", 1}}
                                    << normal;
    QTest::newRow("simple, low bandwidth")
        << QVariantMap{{"QSSimpleSettingsChoice", 0}}
        << QVariantMap{{"set", "Low Bandwidth"}, {"good", "Good for slower networks"}, {"ab", "64"}, {"vb", "200"},
                       {"framerate", "15"}, {"keyframe", "45"}, {"width", "480"}};
    // Index 4 is one past the last of the four presets. Out of range in either direction gives an
    // empty map apart from the date.
    QTest::newRow("simple, outside") << QVariantMap{{"QSSimpleSettingsChoice", 4}} << QVariantMap{};
    QTest::newRow("simple, negative") << QVariantMap{{"QSSimpleSettingsChoice", -1}} << QVariantMap{};
    // The indices are traced through the tables: width[4] is "0" (As original), video[0] is "200"
    // (Low) and audio[3] is "192" (Higher). "set" joins the three descriptions.
    QTest::newRow("advanced 4 0 3")
        << QVariantMap{{"QSReelcastPresetMode", 1}, {"QSAdvancedWidthChoice", 4}, {"QSAdvancedVideoChoice", 0},
                       {"QSAdvancedAudioChoice", 3}}
        << QVariantMap{{"width", "0"}, {"vb", "200"}, {"ab", "192"},
                       {"set", "Width:As original, Video:Low, Audio:Higher"}};
    // Missing advanced choices act as index 0, so the result is Normal, Low and Low.
    QTest::newRow("advanced defaults") << QVariantMap{{"QSReelcastPresetMode", 1}}
                                       << QVariantMap{{"width", "480"}, {"vb", "200"}, {"ab", "64"},
                                                      {"set", "Width:Normal, Video:Low, Audio:Low"}};
    QTest::newRow("advanced 1 1 1")
        << QVariantMap{{"QSReelcastPresetMode", 1}, {"QSAdvancedWidthChoice", 1}, {"QSAdvancedVideoChoice", 1},
                       {"QSAdvancedAudioChoice", 1}}
        << QVariantMap{{"width", "640"}, {"vb", "600"}, {"ab", "96"},
                       {"set", "Width:High, Video:Medium, Audio:Normal"}};
    // Width index 5 and audio index 4 are both past their table ends, so their keys are left out
    // and their descriptions stay blank. The in-range video index 3 still gives "2500".
    QTest::newRow("advanced, width outside")
        << QVariantMap{{"QSReelcastPresetMode", 1}, {"QSAdvancedWidthChoice", 5}, {"QSAdvancedVideoChoice", 3},
                       {"QSAdvancedAudioChoice", 4}}
        << QVariantMap{{"vb", "2500"}, {"set", "Width:, Video:Higher, Audio:"}};
    // Stored integers come out as strings, and "set" repeats the same numbers.
    QTest::newRow("manual")
        << QVariantMap{{"QSReelcastPresetMode", 2}, {"QSManualWidth", 720}, {"QSManualVideoBitrate", 1000},
                       {"QSManualAudioBitrate", 128}}
        << QVariantMap{{"width", "720"}, {"vb", "1000"}, {"ab", "128"}, {"set", "Width:720, Video:1000, Audio:128"}};
    // With nothing stored, each manual value reads as 0.
    QTest::newRow("manual, nothing stored")
        << QVariantMap{{"QSReelcastPresetMode", 2}}
        << QVariantMap{{"width", "0"}, {"vb", "0"}, {"ab", "0"}, {"set", "Width:0, Video:0, Audio:0"}};
    QTest::newRow("simple or custom, preset") << QVariantMap{{"QSReelcastPresetMode", 4}, {"QSSimpleSettingsChoice", 1}}
                                              << normal;
    // Choice 7 is outside the presets, so mode 4 falls back to custom values. With none stored
    // they default to vb 400, width 640 and ab 100.
    QTest::newRow("simple or custom, custom defaults")
        << QVariantMap{{"QSReelcastPresetMode", 4}, {"QSSimpleSettingsChoice", 7}} << custom;
    QTest::newRow("custom values")
        << QVariantMap{{"QSReelcastPresetMode", 4}, {"QSSimpleSettingsChoice", 7}, {"QSAudioBitrateCustom", "250"},
                       {"QSVideoBitrateCustom", "1024"}, {"QSVideoWidthCustom", "320"}}
        << QVariantMap{{"vb", "1024"}, {"width", "320"}, {"ab", "250"}, {"set", "Custom"}};
    // Numeric custom values are converted to strings. A numeric width of 0 is kept as "0" here.
    QTest::newRow("custom values as numbers")
        << QVariantMap{{"QSReelcastPresetMode", 4}, {"QSSimpleSettingsChoice", 7}, {"QSAudioBitrateCustom", 250},
                       {"QSVideoBitrateCustom", 1024}, {"QSVideoWidthCustom", 0}}
        << QVariantMap{{"vb", "1024"}, {"width", "0"}, {"ab", "250"}, {"set", "Custom"}};
    // Each unusable value is replaced by its own default independently: "0" for audio, "fast" for
    // video and an empty width.
    QTest::newRow("custom values unusable")
        << QVariantMap{{"QSReelcastPresetMode", 4}, {"QSSimpleSettingsChoice", 7}, {"QSAudioBitrateCustom", "0"},
                       {"QSVideoBitrateCustom", "fast"}, {"QSVideoWidthCustom", ""}}
        << custom;
    QTest::newRow("custom width not a number")
        << QVariantMap{{"QSReelcastPresetMode", 4}, {"QSSimpleSettingsChoice", 7}, {"QSVideoWidthCustom", "wide"}}
        << custom;
    QTest::newRow("mode 3") << QVariantMap{{"QSReelcastPresetMode", 3}} << QVariantMap{};
    QTest::newRow("mode 5") << QVariantMap{{"QSReelcastPresetMode", 5}} << QVariantMap{};
    QTest::newRow("mode -1") << QVariantMap{{"QSReelcastPresetMode", -1}} << QVariantMap{};
}

void TestPresets::settingsDictionaryModes()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QVariantMap, expected);
    // The row's settings are written into user defaults before Presets is constructed, so
    // settingsDictionary reads them.
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        NSUserDefaultsQS::setObject(it.value(), it.key());
    Presets presets;
    const auto params = presets.settingsDictionary();
    QVERIFY2(plistEqual(withoutDate(params->dataStore()), expected), qPrintable(describe(params->dataStore())));
    // Every row, including those that expect an empty map, carries a date stamp formatted from the
    // fake clock with a +0000 offset.
    QCOMPARE(params->dataStore().value("date"), QVariant("2014-05-06 18:20:00 +0000"));
}

// Exactly one trailing slash is removed, and only from dvdsimple: paths, including the
// drive-letter form. Plain folders and files keep their text. Both creation methods apply the same
// rule.
void TestPresets::dvdPathLosesOneTrailingSlash_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file");
    QTest::newRow("dvd folder") << "dvdsimple:///Volumes/DVD/" << "dvdsimple:///Volumes/DVD";
    QTest::newRow("only one") << "dvdsimple:///Volumes/DVD//" << "dvdsimple:///Volumes/DVD/";
    QTest::newRow("dvd without slash") << "dvdsimple:///Volumes/DVD" << "dvdsimple:///Volumes/DVD";
    QTest::newRow("windows dvd") << "dvdsimple:D:/" << "dvdsimple:D:";
    QTest::newRow("plain folder keeps it") << "/Movies/Season 1/" << "/Movies/Season 1/";
    QTest::newRow("file") << "/Movies/a b.avi" << "/Movies/a b.avi";
}

void TestPresets::dvdPathLosesOneTrailingSlash()
{
    QFETCH(QString, path);
    QFETCH(QString, file);
    Presets presets;
    QCOMPARE(presets.params2ForVideoCreation(path, "file", "Film")->file(), file);
    QCOMPARE(presets.paramsForVideoCreation(path, "file", "Film", Presets::reelcastSoutFormat())->file(), file);
}

// Keys are listed sorted because QVariantMap::keys returns them in key order. With the helper's
// settings, the codec, deinterlace, speed, subtitle, fps and language keys are left out.
void TestPresets::newJobComposition_data()
{
    QTest::addColumn<bool>("helperSettings");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("our settings") << false
                                  << QStringList{"ab", "acodec", "adjustspeed", "adjustspeedrate", "date",
                                                 "deinterlace", "file", "fps", "framerate", "good", "keyframe",
                                                 "name", "preflanguage", "set", "subtitles", "subtitlesize", "type",
                                                 "usecustomsubtitle", "usehelpersettings", "vb", "width"};
    QTest::newRow("helper's settings") << true
                                       << QStringList{"ab", "date", "file", "framerate", "good", "keyframe", "name",
                                                      "set", "type", "usehelpersettings", "vb", "width"};
}

void TestPresets::newJobComposition()
{
    QFETCH(bool, helperSettings);
    QFETCH(QStringList, keys);
    // Choice 0 selects Low Bandwidth, which is why the video bitrate below is "200".
    NSUserDefaultsQS::setInteger(0, "QSSimpleSettingsChoice");
    NSUserDefaultsQS::setBool(helperSettings, "usehelpersettings2");
    Presets presets;
    const auto params = presets.params2ForVideoCreation("/Movies/Film.mkv", "file", "My Film");
    QCOMPARE(params->dataStore().keys(), keys);
    QCOMPARE(params->file(), QString("/Movies/Film.mkv"));
    QCOMPARE(params->name(), QString("My Film"));
    QCOMPARE(params->type(), QString("file"));
    QCOMPARE(params->useHelperSettings(), helperSettings);
    QCOMPARE(params->videoBitrateString(), QString("200"));
    if (!helperSettings) {
        QCOMPARE(params->audioCodec(), QString("aac"));
        QCOMPARE(params->deinterlace(), true);
        QCOMPARE(params->speed(), 1.0f);
    }
    // The create2 query carries every entry as text.
    QCOMPARE(params->urlString().count('&'), keys.size());
}

void TestPresets::composingLeavesThePresetsAlone()
{
    // Stored advanced parameters may hold anything, an output chain included: it never reaches a helper.
    NSUserDefaultsQS::setObject(QVariantMap{{"sout", "--sout=#std{dst=/tmp/x}"}, {"args", "--extraintf=lua"},
                                            {"vb", "333"}},
                                "QSAdvancedParams");
    // Index 1 is the Normal preset, the one the registered choice selects. The job must be built
    // on a copy so this entry stays unchanged.
    Presets presets;
    const QVariantMap before = presets.simplifiedPresets().at(1)->dataStore();
    const auto params = presets.params2ForVideoCreation("/a.avi", "file", "a");
    params->setSubtitleTrackString("3");
    params->setClientId("abcd1234");
    QCOMPARE(presets.simplifiedPresets().at(1)->dataStore(), before);
    QCOMPARE(params->videoBitrateString(), QString("333")); // advanced values win
    const QString query = params->urlString();
    // "sout" and "args" from the stored advanced parameters reach the data store but are filtered
    // out of the query.
    QVERIFY(!query.contains("sout"));
    QVERIFY(!query.contains("args"));
    QVERIFY(query.contains("&subtitletrack=3"));
    QVERIFY(query.contains("&clientid=abcd1234"));
}

void TestPresets::outputChainTemplate()
{
    // In the template, **name** placeholders are filled from the Params. Sections such as
    // "**,width**" expand to ",width=960" when the value is set and vanish otherwise. "##dest##"
    // and "###" pass through unchanged.
    const QString format = Presets::reelcastSoutFormat();
    // The length is pinned, so any edit to the template shows up here even before the full text is
    // compared.
    QCOMPARE(format.size(), 387);
    QCOMPARE(format,
             QString("--sout=#transcode{vcodec=h264**,soverlay**,acodec=**acodec**,channels=2,venc=x264{hrd=vbr,"
                     "profile=baseline,level=3,preset=fast,keyint=**keyframe**,ref=1,vbv-maxrate=**vb**,"
                     "vbv-bufsize=**vb**}**,width**,ab=**ab****,fpsString****,deinterlace**}:std{access=livehttp{"
                     "seglen=**seglen**,index=\"##dest##/stream.m3u8\",index-url=stream-###.ts},"
                     "mux=ts{use-key-frames},dst=\"##dest##/stream-###.ts\"}"));

    Params params;
    params.setSubtitles(true);
    params.setAudioCodec("aac");
    params.setWidth(960);
    params.setVideoBitrate(1800);
    params.setAudioBitrate(128);
    params.setFpsString("25");
    params.setDeinterlace(true);
    params.setSeglenString("10");
    // keyframe is never set on this Params, yet the filled chain shows keyint=5.
    QCOMPARE(params.soutWithFormat(format),
             QString("--sout=#transcode{vcodec=h264,soverlay,acodec=aac,channels=2,venc=x264{hrd=vbr,profile=baseline,"
                     "level=3,preset=fast,keyint=5,ref=1,vbv-maxrate=1800,vbv-bufsize=1800},width=960,ab=128,fps=25,"
                     "deinterlace}:std{access=livehttp{seglen=10,index=\"##dest##/stream.m3u8\","
                     "index-url=stream-###.ts},mux=ts{use-key-frames},dst=\"##dest##/stream-###.ts\"}"));
}

// The job is built from the Normal preset (vb 600, width 640, ab 96). No fps or deinterlace is
// set, so those sections vanish from the chain.
void TestPresets::jobWithOutputChain()
{
    NSUserDefaultsQS::setBool(true, "usehelpersettings2"); // not consulted here
    Presets presets;
    const auto params =
        presets.paramsForVideoCreation("/Movies/Film.mkv", "file", "Film", Presets::reelcastSoutFormat());
    // The chain is filled before the advanced parameters are added.
    QCOMPARE(params->sout(),
             QString("--sout=#transcode{vcodec=h264,soverlay,acodec=mp3,channels=2,venc=x264{hrd=vbr,profile=baseline,"
                     "level=3,preset=fast,keyint=5,ref=1,vbv-maxrate=600,vbv-bufsize=600},width=640,ab=96}:std{"
                     "access=livehttp{seglen=10,index=\"##dest##/stream.m3u8\",index-url=stream-###.ts},"
                     "mux=ts{use-key-frames},dst=\"##dest##/stream-###.ts\"}"));
    // The chain says mp3, but the code returns aac, because the advanced parameters are merged
    // after the chain is filled.
    QCOMPARE(params->audioCodec(), QString("aac"));
    QVERIFY(params->dataStore().contains("args"));
    // paramsForVideoCreation leaves out the usehelpersettings key entirely, unlike
    // params2ForVideoCreation.
    QVERIFY(!params->dataStore().contains("usehelpersettings"));
    QVERIFY(!params->urlString().contains("sout="));
    QVERIFY(!params->urlString().contains("args="));
}

// checkString returns the trimmed text when it is a positive number and the fallback otherwise.
// The fallback covers zero, negatives, trailing letters, empty or null text, and a 20-digit value
// beyond the 64-bit range.
void TestPresets::checkString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answer");
    QTest::newRow("number") << "12" << "12";
    QTest::newRow("spaces") << " 12 " << "12";
    QTest::newRow("zero") << "0" << "400";
    QTest::newRow("not a number") << "fast" << "400";
    QTest::newRow("number and text") << "12abc" << "400";
    QTest::newRow("negative") << "-5" << "400";
    QTest::newRow("empty") << "" << "400";
    QTest::newRow("missing") << QString() << "400";
    QTest::newRow("too big") << "99999999999999999999" << "400";
}

void TestPresets::checkString()
{
    QFETCH(QString, text);
    QFETCH(QString, answer);
    QCOMPARE(Presets::checkString(text, "400"), answer);
}

// The rows show how translate behaves. It replaces whole preset words and phrases, including
// inside other text such as "HD (Low)". It prefers the longer match ("Higher" gives "Höher", not
// "Hoch" followed by "er"). It is case-sensitive, never rescans its output, and keeps unknown
// words.
void TestPresets::translateReplacesWholePresetWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("translated");
    QTest::newRow("higher") << "Higher" << QString::fromUtf8("Höher");
    QTest::newRow("high") << "High" << "Hoch";
    QTest::newRow("phrase first") << "Low Bandwidth" << "Geringe Bandbreite";
    QTest::newRow("two words") << "Very high resolution" << QString::fromUtf8("Sehr hoch Auflösung");
    QTest::newRow("high resolution") << "High resolution" << QString::fromUtf8("Hoch Auflösung");
    QTest::newRow("translation not translated again") << "Standard" << QString::fromUtf8("Normale Qualität");
    QTest::newRow("normal") << "Normal" << "Mittel";
    QTest::newRow("in a text") << "HD (Low)" << QString::fromUtf8("HD-Qualität (Niedrig)");
    QTest::newRow("untranslated word") << "Medium" << "Medium";
    QTest::newRow("case matters") << "high" << "high";
    QTest::newRow("empty") << "" << "";
}

void TestPresets::translateReplacesWholePresetWords()
{
    QFETCH(QString, text);
    QFETCH(QString, translated);
    // With no translator installed, every text comes back unchanged.
    QCOMPARE(Presets::translate(text), text); // no catalogue: the English words
    GermanWords german;
    QVERIFY(QCoreApplication::installTranslator(&german));
    const QString result = Presets::translate(text);
    // The translator is removed before QCOMPARE, which returns early on failure, so later rows
    // never run with it still installed.
    QCoreApplication::removeTranslator(&german);
    QCOMPARE(result, translated);
}

void TestPresets::sharedPresets()
{
    Presets &shared = Presets::sharedPresets();
    // Repeated calls return the same instance, and it holds the four simple presets.
    QCOMPARE(&Presets::sharedPresets(), &shared);
    QCOMPARE(shared.simplifiedPresets().size(), 4);
}

QTEST_GUILESS_MAIN(TestPresets)
#include "tst_Presets.moc"
