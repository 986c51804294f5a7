/*
 * Builds the option tables the play-options screen offers (audio, video-bitrate, width and simple
 * presets, framerates, subtitle encodings and a language list built on demand) and composes a
 * job's Params from the choices kept in NSUserDefaultsQS. reloadPresets fills every table with
 * labels passed through translate or localized, so it must run again after the interface language
 * changes; the constructor runs it once. settingsDictionary reads the stored mode and picks rows
 * from these tables through rowAt. jobParams, params2ForVideoCreation and paramsForVideoCreation
 * then add the file, name, type and advanced entries on top of that set. languageList builds its
 * entries only on its first call after a reload, in the locale that reload captured.
 */
#include "helperlink/Presets.h"

#include "foundation/NSStringQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "helperlink/LanguageNames.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMap>
#include <algorithm>

namespace {

// Looks the text up in the "Presets" translation context; the static table entries and labels are
// passed here as plain keys.
QString localized(const char *text)
{
    return QCoreApplication::translate("Presets", text);
}

// Holds the single instance behind sharedPresets; the function-local static is built on first
// call, and resetSharedForTesting empties this same slot so the next sharedPresets builds a new
// instance.
std::unique_ptr<Presets> &sharedSlot()
{
    static std::unique_ptr<Presets> shared;
    return shared;
}

// The row at a stored index; nullptr when the index is outside the table.
std::shared_ptr<Params> rowAt(const Presets::ParamsList &table, qint64 index)
{
    // Indices come from stored defaults, so values such as -1, or 7 for a four-row table, give
    // nullptr instead of reaching at() out of range.
    return index >= 0 && index < table.size() ? table.at(index) : nullptr;
}

// One row of the simple table: the two texts are untranslated keys, and the numbers go straight
// into Params; a framerate of 0 means setFramerate is not called for that row.
struct SimplePreset
{
    const char *set;
    const char *good;
    qint64 ab, vb, framerate, keyframe, width; // framerate 0: none
};

// reloadPresets turns each entry into one simplifiedPresets_ row in this order, so a stored
// QSSimpleSettingsChoice of 0 to 3 picks the row at the same position here.
constexpr SimplePreset simplePresets[] = {
    {"Low Bandwidth", "Good for slower networks", 64, 200, 15, 45, 480},
    {"Normal resolution", "Good for normal use", 96, 600, 0, 90, 640},
    {"High resolution", "Good for iPad - requires fast network", 128, 1800, 0, 90, 960},
    {"Very high resolution", "HD for Apple TV - requires super fast network!", 128, 2500, 0, 90, 1280},
};

// Subtitle encodings libvlc's decoder accepts, with descriptions shown untranslated.
constexpr const char *subtitleEncodings[][2] = {
    {"", "Default (Windows-1252)"},
    {"system", "System codeset"},
    {"UTF-8", "Universal (UTF-8)"},
    {"UTF-16", "Universal (UTF-16)"},
    {"UTF-16BE", "Universal (big endian UTF-16)"},
    {"UTF-16LE", "Universal (little endian UTF-16)"},
    {"GB18030", "Universal, Chinese (GB18030)"},
    {"ISO-8859-15", "Western European (Latin-9)"},
    {"Windows-1252", "Western European (Windows-1252)"},
    {"ISO-8859-2", "Eastern European (Latin-2)"},
    {"Windows-1250", "Eastern European (Windows-1250)"},
    {"ISO-8859-3", "Esperanto (Latin-3)"},
    {"ISO-8859-10", "Nordic (Latin-6)"},
    {"Windows-1251", "Cyrillic (Windows-1251)"},
    {"KOI8-R", "Russian (KOI8-R)"},
    {"KOI8-U", "Ukrainian (KOI8-U)"},
    {"ISO-8859-6", "Arabic (ISO 8859-6)"},
    {"Windows-1256", "Arabic (Windows-1256)"},
    {"ISO-8859-7", "Greek (ISO 8859-7)"},
    {"Windows-1253", "Greek (Windows-1253)"},
    {"ISO-8859-8", "Hebrew (ISO 8859-8)"},
    {"Windows-1255", "Hebrew (Windows-1255)"},
    {"ISO-8859-9", "Turkish (ISO 8859-9)"},
    {"Windows-1254", "Turkish (Windows-1254)"},
    {"ISO-8859-11", "Thai (TIS 620-2533/ISO 8859-11)"},
    {"Windows-874", "Thai (Windows-874)"},
    {"ISO-8859-13", "Baltic (Latin-7)"},
    {"Windows-1257", "Baltic (Windows-1257)"},
    {"ISO-8859-14", "Celtic (Latin-8)"},
    {"ISO-8859-16", "South-Eastern European (Latin-10)"},
    {"ISO-2022-CN-EXT", "Simplified Chinese (ISO-2022-CN-EXT)"},
    {"EUC-CN", "Simplified Chinese Unix (EUC-CN)"},
    {"ISO-2022-JP-2", "Japanese (7-bits JIS/ISO-2022-JP-2)"},
    {"EUC-JP", "Japanese Unix (EUC-JP)"},
    {"Shift_JIS", "Japanese (Shift JIS)"},
    {"CP949", "Korean (EUC-KR/CP949)"},
    {"ISO-2022-KR", "Korean (ISO-2022-KR)"},
    {"Big5", "Traditional Chinese (Big5)"},
    {"ISO-2022-TW", "Traditional Chinese Unix (EUC-TW)"},
    {"Big5-HKSCS", "Hong-Kong Supplementary (HKSCS)"},
    {"VISCII", "Vietnamese (VISCII)"},
    {"Windows-1258", "Vietnamese (Windows-1258)"},
};

// The words of preset descriptions that are translated.
constexpr const char *presetWords[] = {"Standard", "High Res", "Low Bandwidth", "Med Bandwidth", "High Bandwidth",
                                       "resolution", "Low", "Normal", "High", "Higher", "Very high", "HD"};

// A fresh Params with only its description set; each table loop in reloadPresets then adds its
// single value.
std::shared_ptr<Params> row(const QString &set)
{
    auto params = std::make_shared<Params>();
    params->setSetDescription(set);
    return params;
}

} // namespace

Presets::Presets()
{
    // Filled at construction so the accessors never return empty tables; languageList_ stays empty
    // until languageList is first asked for.
    reloadPresets();
}

Presets &Presets::sharedPresets()
{
    std::unique_ptr<Presets> &shared = sharedSlot();
    // Made on the first call and kept until resetSharedForTesting or program exit.
    if (!shared)
        shared = std::make_unique<Presets>();
    return *shared;
}

void Presets::resetSharedForTesting()
{
    sharedSlot().reset();
}

void Presets::reloadPresets()
{
    // Each table is cleared before it is refilled, so calling reloadPresets again replaces rows
    // instead of appending a second copy.
    audioPresets_.clear();
    const std::pair<qint64, const char *> audio[] = {{64, "Low"}, {96, "Normal"}, {128, "High"}, {192, "Higher"}};
    for (const auto &[ab, set] : audio) {
        // translate replaces the listed preset words inside the label, so single words like "Low"
        // and phrases like "Low Bandwidth" take the same path.
        auto params = row(translate(QString::fromLatin1(set)));
        params->setAudioBitrate(ab);
        audioPresets_ << params;
    }

    simplifiedPresets_.clear();
    for (const SimplePreset &preset : simplePresets) {
        auto params = std::make_shared<Params>();
        params->setAudioBitrate(preset.ab);
        params->setVideoBitrate(preset.vb);
        // Only the first simple preset has a framerate (15); the other rows get no framerate from
        // here.
        if (preset.framerate != 0)
            params->setFramerate(preset.framerate);
        params->setKeyFrame(preset.keyframe);
        params->setWidth(preset.width);
        // The goodFor sentence is translated whole through localized, while the set label is
        // translated word by word through translate.
        params->setGoodFor(localized(preset.good));
        params->setSetDescription(translate(QString::fromLatin1(preset.set)));
        simplifiedPresets_ << params;
    }

    videoBitratePresets_.clear();
    const std::pair<qint64, const char *> video[] = {{200, "Low"}, {600, "Medium"}, {1800, "High"}, {2500, "Higher"}};
    for (const auto &[vb, set] : video) {
        auto params = row(translate(QString::fromLatin1(set)));
        params->setVideoBitrate(vb);
        videoBitratePresets_ << params;
    }

    widthPresets_.clear();
    const std::pair<qint64, const char *> widths[] = {{480, "Normal"}, {640, "High"}, {960, "Higher"}, {1280, "HD"}};
    for (const auto &[width, set] : widths) {
        auto params = row(translate(QString::fromLatin1(set)));
        params->setWidth(width);
        widthPresets_ << params;
    }
    // Appended after the four named widths, so this width-0 row is at index 4 of widthPresets_.
    auto original = row(localized("As original"));
    original->setWidth(0);
    widthPresets_ << original;

    // framerates_ and framerateDescriptions_ are parallel lists: "29.97" sits at the same index as
    // NTSC, and "0" pairs with the original framerate.
    framerates_ = {QStringLiteral("25"), QStringLiteral("29.97"), QStringLiteral("23.976"), QStringLiteral("15"),
                   QStringLiteral("0")};
    framerateDescriptions_ = {localized("PAL"), localized("NTSC"), localized("Film"), localized("Low Bandwidth"),
                              localized("Framerate of original")};

    encodings_.clear();
    encodingDescriptions_.clear();
    // encodings_ and encodingDescriptions_ stay index-aligned, which
    // encodingDescriptionForEncoding relies on when it carries an indexOf result from one list to
    // the other.
    for (const auto &pair : subtitleEncodings) {
        encodings_ << QString::fromLatin1(pair[0]);
        encodingDescriptions_ << QString::fromLatin1(pair[1]);
    }

    // The language list is emptied instead of rebuilt; the next languageList call loads it, named
    // in the locale captured here.
    languageList_.clear();
    languagesLoaded_ = false;
    languageLocale_ = QLocale();
}

const QList<Language> &Presets::languageList() const
{
    // Loading is deferred and runs at most once per reload; the const method fills mutable
    // members.
    if (!languagesLoaded_)
        loadLanguages();
    return languageList_;
}

void Presets::loadLanguages() const
{
    languagesLoaded_ = true;
    // One locale per language code; a later locale of the same language replaces an earlier one.
    QMap<QString, QLocale> localeForCode;
    // Every locale Qt knows is enumerated; the map keys them by language code, so each language
    // appears once and in code order before the sort.
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale &locale : locales) {
        // C and AnyLanguage are skipped so only concrete languages get a code.
        if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
            continue;
        localeForCode.insert(QLocale::languageToCode(locale.language()), locale);
    }

    const QLocale &current = languageLocale_;
    languageList_.clear();
    for (auto it = localeForCode.cbegin(); it != localeForCode.cend(); ++it) {
        const QString &code = it.key();
        // The setting string joins the code, the English name and the language's name in its own
        // locale with commas; languageDescriptionForLanguageSetting compares against exactly this
        // string.
        const QString setting = qsFormat("%@,%@,%@", code, LanguageNames::englishName(code),
                                         LanguageNames::nameInLocale(code, it.value()));
        // The displayed name uses languageLocale_, the locale current at the last reload, not the
        // entry's own locale.
        languageList_ << Language(LanguageNames::nameInLocale(code, current), setting);
    }
    // A stable sort by display name, ignoring case, so names that compare equal keep their
    // language-code order from the map.
    std::stable_sort(languageList_.begin(), languageList_.end(), [](const Language &a, const Language &b) {
        return QString::compare(a.name(), b.name(), Qt::CaseInsensitive) < 0;
    });
    // Default has an empty setting and is prepended after the sort, so it is always first;
    // setDescriptionForFirstLanguageItem renames this entry.
    languageList_.prepend(Language(localized("Default"), QString()));
}

std::shared_ptr<Params> Presets::settingsDictionary() const
{
    const qint64 mode = NSUserDefaultsQS::integerForKey(QStringLiteral("QSReelcastPresetMode"));
    const qint64 simpleChoice = NSUserDefaultsQS::integerForKey(QStringLiteral("QSSimpleSettingsChoice"));
    auto params = std::make_shared<Params>();
    // Mode 0 takes the simple preset, 1 combines the width, video and audio choices, 2 reads the
    // manual values, and 4 takes the simple preset or falls back to the custom values; any other
    // mode, 3 included, gets nothing here but the date.
    switch (mode) {
    case 0:
        if (auto preset = rowAt(simplifiedPresets_, simpleChoice))
            params->addEntriesFromParams(*preset);
        break;
    case 1: {
        const std::shared_ptr<Params> rows[] = {
            rowAt(widthPresets_, NSUserDefaultsQS::integerForKey(QStringLiteral("QSAdvancedWidthChoice"))),
            rowAt(videoBitratePresets_, NSUserDefaultsQS::integerForKey(QStringLiteral("QSAdvancedVideoChoice"))),
            rowAt(audioPresets_, NSUserDefaultsQS::integerForKey(QStringLiteral("QSAdvancedAudioChoice"))),
        };
        QStringList descriptions;
        for (const auto &choice : rows) {
            if (choice)
                params->addEntriesFromParams(*choice);
            // A choice outside its table is left to the helper: name it as nothing.
            descriptions << (choice ? choice->setDescription() : QStringLiteral(""));
        }
        // For choices 1, 1, 1 this gives "Width:High, Video:Medium, Audio:Normal"; a choice
        // outside its table leaves its slot empty after the colon.
        params->setSetDescription(qsFormat("%@:%@, %@:%@, %@:%@", localized("Width"), descriptions.at(0),
                                           localized("Video"), descriptions.at(1), localized("Audio"),
                                           descriptions.at(2)));
        break;
    }
    case 2:
        // Replaces the fresh set outright; setDateAsNow below still stamps it.
        params = manualSettingsParams();
        break;
    case 4:
        // A simple choice outside the table, such as -1, falls back to the custom video entries,
        // then the custom audio entries.
        if (auto preset = rowAt(simplifiedPresets_, simpleChoice)) {
            params->addEntriesFromParams(*preset);
        } else {
            params->addEntriesFromParams(*customVideoParams());
            params->addEntriesFromParams(*customAudioParams());
        }
        break;
    default:
        break;
    }
    // Stamped last, whatever the mode, so each returned set carries the time it was composed.
    params->setDateAsNow();
    return params;
}

std::shared_ptr<Params> Presets::jobParams(const QString &path, const QString &type, const QString &name) const
{
    QString file = path;
    // The helper names a DVD by its folder without the closing "/".
    if (file.startsWith(QLatin1String("dvdsimple:")) && file.endsWith(QLatin1Char('/')))
        file.chop(1);
    // settingsDictionary returns a newly made Params on every call, so setting the file, name and
    // type here never alters a row of the tables.
    auto params = settingsDictionary();
    params->setFile(file);
    params->setName(name);
    params->setType(type);
    return params;
}

std::shared_ptr<Params> Presets::params2ForVideoCreation(const QString &path, const QString &type,
                                                          const QString &name) const
{
    auto params = jobParams(path, type, name);
    // With the helper's own settings in use, sharedAdvancedParams is not merged, so only the
    // stored choice goes with the request.
    const bool helperSettings = NSUserDefaultsQS::boolForKey(QStringLiteral("usehelpersettings2"));
    params->setUseHelperSettings(helperSettings);
    if (!helperSettings)
        params->addEntriesFromParams(*Params::sharedAdvancedParams());
    return params;
}

std::shared_ptr<Params> Presets::paramsForVideoCreation(const QString &path, const QString &type, const QString &name,
                                                         const QString &soutFormat) const
{
    auto params = jobParams(path, type, name);
    // The output chain is built before the advanced entries are merged, and the extra arguments
    // after both; changing this order changes which entries each step sees.
    params->buildSoutWithFormat(soutFormat);
    params->addEntriesFromParams(*Params::sharedAdvancedParams());
    params->buildAdditionalArguments();
    return params;
}

QString Presets::reelcastSoutFormat()
{
    // The **vb** marker appears twice, for both vbv-maxrate and vbv-bufsize of the encoder.
    return QStringLiteral("--sout=#transcode{vcodec=h264**,soverlay**,acodec=**acodec**,channels=2,venc=x264{hrd=vbr,"
                          "profile=baseline,level=3,preset=fast,keyint=**keyframe**,ref=1,vbv-maxrate=**vb**,"
                          "vbv-bufsize=**vb**}**,width**,ab=**ab****,fpsString****,deinterlace**}:std{access=livehttp{"
                          "seglen=**seglen**,index=\"##dest##/stream.m3u8\",index-url=stream-###.ts},"
                          "mux=ts{use-key-frames},dst=\"##dest##/stream-###.ts\"}");
}

std::shared_ptr<Params> Presets::customAudioParams() const
{
    auto params = std::make_shared<Params>();
    const QString stored =
        NSUserDefaultsQS::standardUserDefaults()->stringForKey(QStringLiteral("QSAudioBitrateCustom"));
    // checkString keeps only whole numbers above 0, so a stored "abc", "0" or empty value becomes
    // 100.
    params->setAudioBitrate(checkString(stored, QStringLiteral("100")).toLongLong());
    params->setSetDescription(localized("Custom"));
    return params;
}

std::shared_ptr<Params> Presets::customVideoParams() const
{
    DefaultsStore *defaults = NSUserDefaultsQS::standardUserDefaults();
    auto params = std::make_shared<Params>();
    const QString videoBitrate = defaults->stringForKey(QStringLiteral("QSVideoBitrateCustom"));
    // The same rule applies to video: non-numeric or non-positive input falls back to 400.
    params->setVideoBitrate(checkString(videoBitrate, QStringLiteral("400")).toLongLong());
    // 0 is a width too (the source's own); anything but a whole number is not.
    const QString width = defaults->stringForKey(QStringLiteral("QSVideoWidthCustom")).trimmed();
    bool isNumber = false;
    const qint64 value = width.toLongLong(&isNumber);
    // Unlike checkString this accepts 0; " 720 " trims to 720, while "-5" or "12.5" give 640.
    params->setWidth(isNumber && NSStringQS::isInteger(width) && value >= 0 ? value : 640);
    params->setSetDescription(localized("Custom"));
    return params;
}

std::shared_ptr<Params> Presets::manualSettingsParams() const
{
    // Manual values go into the set exactly as read, with none of the positivity checks that the
    // custom values get.
    const qint64 width = NSUserDefaultsQS::integerForKey(QStringLiteral("QSManualWidth"));
    const qint64 video = NSUserDefaultsQS::integerForKey(QStringLiteral("QSManualVideoBitrate"));
    const qint64 audio = NSUserDefaultsQS::integerForKey(QStringLiteral("QSManualAudioBitrate"));
    auto params = std::make_shared<Params>();
    params->setWidth(width);
    params->setVideoBitrate(video);
    params->setAudioBitrate(audio);
    // With 640, 600 and 96 stored, the description reads "Width:640, Video:600, Audio:96".
    params->setSetDescription(qsFormat("%@:%ld, %@:%ld, %@:%ld", localized("Width"), width, localized("Video"), video,
                                       localized("Audio"), audio));
    return params;
}

QString Presets::checkString(const QString &string, const QString &withDefault)
{
    // Trimmed first so surrounding spaces don't reject a number, and the trimmed text is what is
    // returned: " 64 " gives "64".
    const QString text = string.trimmed();
    bool isNumber = false;
    const qint64 value = text.toLongLong(&isNumber);
    // toLongLong and NSStringQS::isInteger must both accept the text, and the value must be above
    // 0; "0" or "" return withDefault.
    return isNumber && NSStringQS::isInteger(text) && value > 0 ? text : withDefault;
}

QString Presets::translate(const QString &text)
{
    // One pass, longest word first at each place: a translation is never translated again, and
    // "Higher" is not read as "High" followed by "er". A plain scan: the dozen words are matched
    // at start-up, where a regular expression's compilation would cost more than all the matching.
    static const QList<QLatin1StringView> words = [] {
        QList<QLatin1StringView> all;
        for (const char *word : presetWords)
            all << QLatin1StringView(word);
        std::stable_sort(all.begin(), all.end(),
                         [](QLatin1StringView a, QLatin1StringView b) { return a.size() > b.size(); });
        return all;
    }();
    QString result;
    qsizetype done = 0;
    // For "Low Bandwidth" the phrase "Low Bandwidth" (13 letters) is tried before "Low" (3), so
    // the whole phrase is replaced by one lookup and the scan resumes after it.
    for (qsizetype at = 0; at < text.size();) {
        const QStringView rest = QStringView(text).mid(at);
        const auto word = std::find_if(words.cbegin(), words.cend(),
                                       [rest](QLatin1StringView candidate) { return rest.startsWith(candidate); });
        if (word == words.cend()) {
            ++at;
            continue;
        }
        // The unmatched characters since the last match are copied in one piece.
        result += QStringView(text).mid(done, at - done);
        // data() can be used as a C string here because each view wraps a string literal from
        // presetWords.
        result += localized(word->data());
        at += word->size();
        done = at;
    }
    // Appends the tail after the last match, or the whole text when nothing matched.
    result += QStringView(text).mid(done);
    return result;
}

QString Presets::languageDescriptionForLanguageSetting(const QString &setting) const
{
    // Goes through languageList so the list is loaded on demand; an empty setting matches the
    // Default entry first.
    for (const Language &language : languageList()) {
        if (language.settingString() == setting)
            return language.name();
    }
    return QStringLiteral("");
}

QString Presets::encodingDescriptionForEncoding(const QString &encoding) const
{
    const qsizetype index = encodings_.indexOf(encoding);
    // indexOf gives -1 for an unknown encoding, so "" is returned instead of reading
    // encodingDescriptions_ out of range.
    return index >= 0 ? encodingDescriptions_.at(index) : QStringLiteral("");
}

void Presets::setDescriptionForFirstLanguageItem(const QString &text)
{
    // Called only to make sure the list, and so the Default entry, exists before it is renamed;
    // the next reloadPresets brings back the localized "Default".
    languageList();
    if (!languageList_.isEmpty())
        languageList_.first().setName(text);
}
