/*
 * Implements a parameter set as one QVariantMap with typed getters and setters, plus the forms
 * built from it: a JSON file, a URL query, a filled output-chain template and a player-argument
 * list. Getters tolerate mistyped entries: stringForKey reads numbers as their text, and the typed
 * getters substitute defaults for absent keys. One process-wide advanced set lives in a Guarded
 * slot, created on first request from the stored user default or from setAdvancedDefaults().
 * buildSoutWithFormat and buildAdditionalArguments read the typed accessors and store their output
 * under "sout" and "args", which urlString then leaves out.
 */
#include "helperlink/Params.h"

#include "foundation/NSDateQS.h"
#include "foundation/NSDictionaryQS.h"
#include "foundation/NSFileManagerQS.h"
#include "foundation/NSMutableDictionaryQS.h"
#include "foundation/NSStringQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSJson.h"
#include "helperlink/LanguageNames.h"
#include "platform/Clock.h"
#include "platform/Guarded.h"
#include "platform/PlistEqual.h"

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cmath>

QS_DEFINE_LOGGING(Params, 7)

namespace {

// The user-defaults key shared by sharedAdvancedParams (reading) and saveAsAdvancedParams
// (writing).
const QString advancedParamsKey = QStringLiteral("QSAdvancedParams");

// A function-local static, so the slot exists before its first use. It is reached only through
// with() and set(), so the lazy creation and the test reset go through the same object.
Guarded<std::shared_ptr<Params>> &sharedSlot()
{
    static Guarded<std::shared_ptr<Params>> shared;
    return shared;
}

// ---- path pieces, as the helper's paths need them ("/" separated, trailing "/" ignored)

QString withoutTrailingSlashes(QString path)
{
    // size() > 1 keeps a lone "/" as the root: "/a/b//" becomes "/a/b" and "///" becomes "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString lastPathComponent(const QString &path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    // The root is its own last component; without this check, mid(lastIndexOf + 1) would turn "/"
    // into "".
    if (trimmed == QLatin1String("/"))
        return trimmed;
    // With no slash, lastIndexOf gives -1 and mid(0) returns the whole text, so "a.mpeg" stays
    // "a.mpeg"; "/v/a.mpeg/" gives "a.mpeg".
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

QString deletingLastPathComponent(const QString &path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    // A bare name has no parent: the result is a null string, whose own last component is "".
    if (slash < 0)
        return {};
    // A slash at index 0 means the parent is the root ("/a" gives "/"); "/v/x.eyetv/s.mpeg" gives
    // "/v/x.eyetv".
    return slash == 0 ? QStringLiteral("/") : trimmed.left(slash);
}

// A leading dot starts a hidden name, not an extension.
qsizetype extensionDot(const QString &component)
{
    const qsizetype dot = component.lastIndexOf(QLatin1Char('.'));
    // "a.b.c" has its dot at 3 and extension "c"; ".hidden" gives -1 and so has no extension; "a."
    // has an empty extension.
    return dot > 0 ? dot : -1;
}

QString pathExtension(const QString &component)
{
    const qsizetype dot = extensionDot(component);
    return dot < 0 ? QString() : component.mid(dot + 1);
}

QString deletingPathExtension(const QString &component)
{
    const qsizetype dot = extensionDot(component);
    return dot < 0 ? component : component.left(dot);
}

// ---- values as query text

// The text of a string or number; null for values that have none (arrays, objects, nil, data).
QString queryText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        // Booleans go out as "1" and "0", not as "true" and "false".
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = value.toDouble();
        // NaN and the infinities have no text, so urlString skips them and stringForKey answers
        // null.
        if (!std::isfinite(d))
            return {};
        // Whole values below 1e15 are printed through qint64, which keeps the cast in range and
        // the digits exact: 1e14 gives "100000000000000" rather than an exponent form.
        if (d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        // Any other double uses the shortest text that reads back to the same value, e.g. 0.1
        // gives "0.1".
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default:
        // Integer kinds: unsigned ones are read as ULongLong, so values above the qint64 range
        // keep their digits.
        if (plistIsNumber(value))
            return value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong
                       ? QString::number(value.toULongLong())
                       : QString::number(value.toLongLong());
        return {};
    }
}

bool neverSent(const QString &key)
{
    // The two keys urlString drops, whatever their values.
    return key == QLatin1String("sout") || key == QLatin1String("args");
}

QString quoted(const QString &text)
{
    // Wraps the language lists in player arguments, so that args() does not split on their inner
    // commas.
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// ---- class operations

std::shared_ptr<Params> Params::paramsWithDictionary(const QVariantMap &dictionary)
{
    auto params = std::make_shared<Params>();
    params->dataStore_ = dictionary;
    // When both spellings are present, take() and insert() replace any "usehelpersettings" value
    // with the legacy one.
    const QString legacy = QStringLiteral("usehelpersettings2");
    if (params->dataStore_.contains(legacy))
        params->dataStore_.insert(QStringLiteral("usehelpersettings"), params->dataStore_.take(legacy));
    return params;
}

std::shared_ptr<Params> Params::paramsWithFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file, like an empty one below, yields nullptr without a log; only a
    // file that is not a JSON object is logged.
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray data = file.readAll();
    if (data.isEmpty())
        return nullptr;
    const QVariant object = QSJson::qsMutableJsonObject(data);
    // Arrays, scalars and unparsable text are all rejected here; only an object becomes a set.
    if (object.typeId() != QMetaType::QVariantMap) {
        // Left in place: whoever saves parameters for this movie next decides what to keep.
        QSLogError("Unreadable parameters file %@", path);
        return nullptr;
    }
    auto params = std::make_shared<Params>();
    params->dataStore_ = object.toMap();
    return params;
}

std::shared_ptr<Params> Params::sharedAdvancedParams()
{
    // The null test and the creation run inside one with() call, not in two separate accesses of
    // the slot.
    return sharedSlot().with([](std::shared_ptr<Params> &shared) {
        if (!shared) {
            shared = std::make_shared<Params>();
            const QVariant stored = NSUserDefaultsQS::objectForKey(advancedParamsKey);
            // An absent or non-map stored value falls back to the defaults; these are not written
            // back until saveAsAdvancedParams() is called.
            if (stored.typeId() == QMetaType::QVariantMap)
                shared->dataStore_ = stored.toMap();
            else
                shared->setAdvancedDefaults();
        }
        return shared;
    });
}

void Params::resetSharedAdvancedParamsForTesting()
{
    // Holders of the previous set keep it through their shared_ptr; only later callers get a fresh
    // one.
    sharedSlot().set(nullptr);
}

// ---- the dictionary and its forms

QString Params::description() const
{
    // The address in hex, then the "set" text, e.g. "<Params: 0x7f12ab> - High".
    const QString object = QStringLiteral("<Params: 0x%1>").arg(quintptr(this), 0, 16);
    return qsFormat("%@ - %@", object, setDescription());
}

QByteArray Params::qsJsonData() const
{
    return QSJson::qsJsonData(dataStore_);
}

bool Params::saveToFile(const QString &path) const
{
    const QByteArray data = qsJsonData();
    // A null result means some value has no JSON form; nothing is written and the caller gets
    // false.
    if (data.isNull()) {
        QSLogError("-JSONRepresentation failed %@", dataStore_);
        return false;
    }
    return NSFileManagerQS::saveData(data, path);
}

QVariant Params::proxyForJson() const
{
    return dataStore_;
}

void Params::addEntriesFromParams(const Params &other)
{
    // insert() overwrites, so other's values win, while keys only this set has stay.
    for (auto it = other.dataStore_.cbegin(); it != other.dataStore_.cend(); ++it)
        dataStore_.insert(it.key(), it.value());
}

QString Params::urlString() const
{
    QString result;
    // QVariantMap iterates in key order, so {"width":640,"file":"x"} gives "&file=x&width=640".
    // Every pair, the first included, starts with '&'.
    for (auto it = dataStore_.cbegin(); it != dataStore_.cend(); ++it) {
        if (neverSent(it.key())) {
            QSLogWarn("Not sending %@ to the helper", it.key());
            continue;
        }
        const QString text = queryText(it.value());
        if (text.isNull()) {
            QSLogWarn("Parameter %@ has no text form, not sent", it.key());
            continue;
        }
        result += QLatin1Char('&') + NSStringQS::fullyEscapedStringForUrl(it.key()) + QLatin1Char('=')
                  + NSStringQS::fullyEscapedStringForUrl(text);
    }
    return result;
}

void Params::setObject(const QVariant &value, const QString &key)
{
    // Each direct access is logged at error level, so that uses bypassing the typed accessors show
    // up in the log.
    QSLogError("direct params access set: %@", key);
    NSMutableDictionaryQS::safeSetObject(dataStore_, value, key);
}

void Params::removeObjectForKey(const QString &key)
{
    QSLogError("direct params access remove: %@", key);
    dataStore_.remove(key);
}

QVariant Params::objectForKey(const QString &key) const
{
    QSLogError("direct params access read: %@", key);
    return dataStore_.value(key);
}

void Params::saveAsAdvancedParams() const
{
    NSUserDefaultsQS::setObject(dataStore_, advancedParamsKey);
    // Written at once rather than left for a later settings flush.
    NSUserDefaultsQS::synchronize();
}

void Params::setAdvancedDefaults()
{
    setDeinterlace(true);
    setAudioCodec(QStringLiteral("aac"));
    setFpsString(QStringLiteral("0"));
    // Custom font is turned off before the font and size are cleared, so its filling of a size and
    // font does not run.
    setAdjustsSpeed(false);
    setSpeed(1.0f);
    setPreferredAudioLanguageString(QString());
    setSubtitles(true);
    setSubEncoding(QString());
    setPreferredLanguage(QString());
    setUseCustomSubtitleFont(false);
    setSubtitleFont(QString());
    setSubtitleSize(0);
    // Runs last, replacing the empty "preflanguage" set a few steps above.
    setDefaultSubtitleLanguage();
}

void Params::setDefaultSubtitleLanguage()
{
    const QString code = LanguageNames::firstPreferredLanguageCode();
    // English speakers get no language list, so buildAdditionalArguments emits no --sub-language
    // for them.
    if (code == QLatin1String("en")) {
        setPreferredLanguage(QStringLiteral(""));
        return;
    }
    // For "fr", the value is "fr", then the English name, then the name in the current locale,
    // joined by commas.
    setPreferredLanguage(qsFormat("%@,%@,%@", code, LanguageNames::englishName(code),
                                  LanguageNames::nameInLocale(code, QLocale())));
}

// ---- typed storage

QString Params::stringForKey(const QString &key) const
{
    // Files and helpers may give numbers where texts are expected: read those as their text.
    const QVariant value = dataStore_.value(key);
    // Numbers come back as their queryText form (640 gives "640"). Lists, maps and absent keys
    // give a null string, which callers use to tell an absent key from an empty one.
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return plistIsNumber(value) ? queryText(value) : QString();
}

void Params::setString(const QString &value, const QString &key)
{
    // A null string is handed on as an invalid QVariant, while an empty non-null string is stored
    // as "".
    NSMutableDictionaryQS::safeSetObject(dataStore_, value.isNull() ? QVariant() : QVariant(value), key);
}

void Params::setDecimal(qint64 value, const QString &key)
{
    // Numbers are kept as decimal text, so JSON and the query carry "640"; the numeric getters
    // read them back through intForKey.
    dataStore_.insert(key, QString::number(value));
}

bool Params::boolForKey(const QString &key, bool absent) const
{
    // An absent key gives the caller's default, which is true for subtitles and false elsewhere.
    if (!dataStore_.contains(key))
        return absent;
    return NSDictionaryQS::boolForKey(dataStore_, key);
}

void Params::setBool(bool value, const QString &key)
{
    NSMutableDictionaryQS::setBool(dataStore_, value, key);
}

// ---- the keys

QString Params::key() const
{
    const QString value = stringForKey(QStringLiteral("key"));
    if (value.isNull())
        QSLogError("null key");
    return value;
}

void Params::setKey(const QString &value) { setString(value, QStringLiteral("key")); }

// Not const: a name derived from "file" is stored, so later calls return it directly.
QString Params::name()
{
    const QString stored = stringForKey(QStringLiteral("name"));
    if (!stored.isNull())
        return stored;
    const QString source = file();
    if (source.isEmpty())
        return {};
    // Backslashes become slashes, so Windows paths split as well. "C:\Movies\Show.eyetv\000.mpeg"
    // gives component "000.mpeg", then package "Show.eyetv", then the name "Show".
    const QString path = QString(source).replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString component = lastPathComponent(path);
    if (pathExtension(component).toLower() == QLatin1String("mpeg")) {
        // An EyeTV recording is a package folder holding the stream: name it after the package.
        const QString package = lastPathComponent(deletingLastPathComponent(path));
        if (pathExtension(package).toLower() == QLatin1String("eyetv"))
            component = package;
    }
    const QString derived = deletingPathExtension(component);
    if (!derived.isEmpty())
        setName(derived);
    return derived;
}

void Params::setName(const QString &value) { setString(value, QStringLiteral("name")); }
QString Params::file() const { return stringForKey(QStringLiteral("file")); }
void Params::setFile(const QString &value) { setString(value, QStringLiteral("file")); }
QString Params::type() const { return stringForKey(QStringLiteral("type")); }
void Params::setType(const QString &value) { setString(value, QStringLiteral("type")); }

QSet<QString> Params::tags() const
{
    QSet<QString> result;
    const QVariant value = dataStore_.value(QStringLiteral("tags"));
    // Anything but a list gives an empty set; non-text members are skipped.
    if (value.typeId() != QMetaType::QVariantList)
        return result;
    for (const QVariant &tag : value.toList()) {
        if (tag.typeId() == QMetaType::QString)
            result.insert(tag.toString());
    }
    return result;
}

void Params::setTags(const QSet<QString> &value)
{
    QStringList members(value.cbegin(), value.cend());
    members.sort(); // a stable file and query for the same tags
    dataStore_.insert(QStringLiteral("tags"), QVariantList(members.cbegin(), members.cend()));
}

QString Params::sout() const { return stringForKey(QStringLiteral("sout")); }
void Params::setSout(const QString &value) { setString(value, QStringLiteral("sout")); }

QStringList Params::args() const
{
    // Items were joined with commas by setAdditionalArgs. Commas inside quoted() text do not
    // split, so a stored --sub-language="fr,any",--rate=1.50 reads back as two items.
    const QString joined = stringForKey(QStringLiteral("args"));
    if (joined.isEmpty())
        return {};
    return NSStringQS::componentsSeparatedByString(joined, QStringLiteral(","), QStringLiteral("\""));
}

void Params::setAdditionalArgs(const QStringList &value)
{
    // Items are joined as they are, so an item with an unquoted comma reads back as several.
    dataStore_.insert(QStringLiteral("args"), value.join(QLatin1Char(',')));
}

qint64 Params::status() const { return NSDictionaryQS::intForKey(dataStore_, QStringLiteral("status")); }
void Params::setStatus(qint64 value) { NSMutableDictionaryQS::setInt(dataStore_, value, QStringLiteral("status")); }

QVariantMap Params::movieInfo() const
{
    const QVariant value = dataStore_.value(QStringLiteral("movieinfo"));
    // A missing or non-map "movieinfo" gives an empty map.
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

void Params::setMovieInfo(const QVariantMap &value) { dataStore_.insert(QStringLiteral("movieinfo"), value); }

qint64 Params::movieDuration() const
{
    const float duration = NSDictionaryQS::floatForKey(movieInfo(), QStringLiteral("duration"));
    // No movie lasts 2^63 s: a larger number (a broken helper reply) is as unknown as none.
    constexpr float limit = 9223372036854775808.0f; // 2^63
    // 2^63 is exactly representable as a float, and anything at or above it would overflow qint64.
    // Truncation goes toward zero, so 5400.9 gives 5400; NaN and the infinities give 0.
    return std::isfinite(duration) && std::fabs(duration) < limit ? qint64(duration) : 0;
}

bool Params::synced() const { return boolForKey(QStringLiteral("synced")); }
void Params::setSynced(bool value) { setBool(value, QStringLiteral("synced")); }
QString Params::clientId() const { return stringForKey(QStringLiteral("clientid")); }
void Params::setClientId(const QString &value) { setString(value, QStringLiteral("clientid")); }
QString Params::serverId() const { return stringForKey(QStringLiteral("serverid")); }
void Params::setServerId(const QString &value) { setString(value, QStringLiteral("serverid")); }

QDateTime Params::date() const
{
    const QString text = stringForKey(QStringLiteral("date"));
    if (text.isEmpty())
        return {};
    // Parsed once per text, so a new date is never answered with the old one.
    if (text != cachedDateText_ || !cachedDate_.isValid()) {
        const QDateTime parsed = NSDateQS::dateFromDescription(text);
        // Unreadable text leaves the cache as it was and gives an invalid date.
        if (!parsed.isValid())
            return {};
        cachedDate_ = parsed;
        cachedDateText_ = text;
    }
    return cachedDate_;
}

void Params::setDateAsNow()
{
    // The time comes through Clock::current(), and QLocale::c() keeps the digits Latin whatever
    // the user's locale.
    const QDateTime now = Clock::current().now().toUTC();
    // Written by hand: Qt's zone format would give "UTC" where readers expect "+0000".
    setString(QLocale::c().toString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000"),
              QStringLiteral("date"));
}

bool Params::useHelperSettings() const { return boolForKey(QStringLiteral("usehelpersettings")); }
void Params::setUseHelperSettings(bool value) { setBool(value, QStringLiteral("usehelpersettings")); }
QString Params::setDescription() const { return stringForKey(QStringLiteral("set")); }
void Params::setSetDescription(const QString &value) { setString(value, QStringLiteral("set")); }
QString Params::goodFor() const { return stringForKey(QStringLiteral("good")); }
void Params::setGoodFor(const QString &value) { setString(value, QStringLiteral("good")); }
QString Params::audioBitrateString() const { return stringForKey(QStringLiteral("ab")); }
void Params::setAudioBitrate(qint64 value) { setDecimal(value, QStringLiteral("ab")); }
QString Params::videoBitrateString() const { return stringForKey(QStringLiteral("vb")); }
qint64 Params::videoBitrate() const { return NSDictionaryQS::intForKey(dataStore_, QStringLiteral("vb")); }
void Params::setVideoBitrate(qint64 value) { setDecimal(value, QStringLiteral("vb")); }
QString Params::widthString() const { return stringForKey(QStringLiteral("width")); }
qint64 Params::width() const { return NSDictionaryQS::intForKey(dataStore_, QStringLiteral("width")); }
void Params::setWidth(qint64 value) { setDecimal(value, QStringLiteral("width")); }
void Params::setKeyFrame(qint64 value) { setDecimal(value, QStringLiteral("keyframe")); }
void Params::setFramerate(qint64 value) { setDecimal(value, QStringLiteral("framerate")); }

QString Params::fpsString() const
{
    const QString value = stringForKey(QStringLiteral("fps"));
    // An empty stored text also gives "0", unlike seglenString, which returns a stored ""
    // unchanged.
    return value.isEmpty() ? QStringLiteral("0") : value;
}

void Params::setFpsString(const QString &value) { setString(value, QStringLiteral("fps")); }
bool Params::deinterlace() const { return boolForKey(QStringLiteral("deinterlace")); }
void Params::setDeinterlace(bool value) { setBool(value, QStringLiteral("deinterlace")); }
bool Params::subtitles() const { return boolForKey(QStringLiteral("subtitles"), true); }
void Params::setSubtitles(bool value) { setBool(value, QStringLiteral("subtitles")); }

QString Params::seglenString() const
{
    const QString value = stringForKey(QStringLiteral("seglen"));
    // Only an absent key or one with no text gives "10"; a stored "" is returned as "".
    return value.isNull() ? QStringLiteral("10") : value;
}

void Params::setSeglenString(const QString &value) { setString(value, QStringLiteral("seglen")); }

QString Params::audioCodec() const
{
    const QString value = stringForKey(QStringLiteral("acodec"));
    // Only an absent key or one with no text gives "mp3"; setAdvancedDefaults stores "aac".
    return value.isNull() ? QStringLiteral("mp3") : value;
}

void Params::setAudioCodec(const QString &value) { setString(value, QStringLiteral("acodec")); }
bool Params::adjustsSpeed() const { return boolForKey(QStringLiteral("adjustspeed")); }
void Params::setAdjustsSpeed(bool value) { setBool(value, QStringLiteral("adjustspeed")); }

float Params::speed() const
{
    const float value = NSDictionaryQS::floatForKey(dataStore_, QStringLiteral("adjustspeedrate"));
    // NaN is answered with the lower bound.
    if (std::isnan(value))
        return 0.5f;
    // Out-of-range rates are pulled to the nearest bound: 8 gives 4.0 and 0.25 gives 0.5.
    return std::clamp(value, 0.5f, 4.0f);
}

void Params::setSpeed(float value)
{
    if (!std::isfinite(value)) {
        // JSON has no such number: storing it would make the whole set unsavable.
        QSLogError("Ignoring playback rate %@", value);
        return;
    }
    NSMutableDictionaryQS::setFloat(dataStore_, value, QStringLiteral("adjustspeedrate"));
}

QString Params::subEncoding() const
{
    const QString value = stringForKey(QStringLiteral("subencoding"));
    // Absent becomes "", so callers' isEmpty() checks treat absent and empty alike.
    return value.isNull() ? QStringLiteral("") : value;
}

void Params::setSubEncoding(const QString &value) { setString(value, QStringLiteral("subencoding")); }

QString Params::preferredLanguage() const
{
    const QString value = stringForKey(QStringLiteral("preflanguage"));
    return value.isNull() ? QStringLiteral("") : value;
}

void Params::setPreferredLanguage(const QString &value) { setString(value, QStringLiteral("preflanguage")); }

QString Params::preferredAudioLanguageString() const
{
    const QString value = stringForKey(QStringLiteral("audiolanguage"));
    return value.isNull() ? QStringLiteral("") : value;
}

void Params::setPreferredAudioLanguageString(const QString &value)
{
    setString(value, QStringLiteral("audiolanguage"));
}

QString Params::audioTrackString() const { return stringForKey(QStringLiteral("audiotrack")); }
void Params::setAudioTrackString(const QString &value) { setString(value, QStringLiteral("audiotrack")); }
QString Params::subtitleTrackString() const { return stringForKey(QStringLiteral("subtitletrack")); }
void Params::setSubtitleTrackString(const QString &value) { setString(value, QStringLiteral("subtitletrack")); }
QString Params::subtitleFont() const { return stringForKey(QStringLiteral("subtitlefont")); }
void Params::setSubtitleFont(const QString &value) { setString(value, QStringLiteral("subtitlefont")); }

qint64 Params::subtitleSize() const
{
    return NSDictionaryQS::intForKey(dataStore_, QStringLiteral("subtitlesize"));
}

void Params::setSubtitleSize(qint64 value)
{
    NSMutableDictionaryQS::setInt(dataStore_, value, QStringLiteral("subtitlesize"));
}

bool Params::useCustomSubtitleFont() const { return boolForKey(QStringLiteral("usecustomsubtitle")); }

void Params::setUseCustomSubtitleFont(bool value)
{
    setBool(value, QStringLiteral("usecustomsubtitle"));
    // Turning the font off leaves any stored font and size as they are.
    if (!value)
        return;
    // Only missing values are filled; a size or font already chosen is kept.
    if (subtitleSize() == 0)
        setSubtitleSize(14);
    if (subtitleFont().isEmpty())
        setSubtitleFont(QStringLiteral("LucidaGrande"));
}

// ---- output chain and player arguments

Params::Replacements Params::soutReplacements() const
{
    // Placeholders such as ",width" carry their leading comma, and each text brings its own, so a
    // value with no text drops the comma too. With "h264**,width**", width 640 gives
    // "h264,width=640" and width 0 gives "h264". Texts are applied in this order.
    return {
        {QStringLiteral(",soverlay"), subtitleReplacement()},
        {QStringLiteral("acodec"), audioCodec()},
        {QStringLiteral("keyframe"), keyFrameString()},
        {QStringLiteral(",width"), widthReplacement()},
        {QStringLiteral("vb"), videoBitrateString()},
        {QStringLiteral("ab"), audioBitrateString()},
        {QStringLiteral(",fpsString"), fpsReplacement()},
        {QStringLiteral(",deinterlace"), deinterlaceReplacement()},
        {QStringLiteral("seglen"), seglenString()},
    };
}

QString Params::soutWithFormat(const QString &format, const Replacements &replacements) const
{
    QString result = format;
    for (const auto &[placeholder, text] : replacements)
        result.replace(QStringLiteral("**") + placeholder + QStringLiteral("**"), text);
    QSLogInfo("sout\n%@", result);
    return result;
}

QString Params::soutWithFormat(const QString &format) const
{
    const QString stored = sout();
    // A stored chain wins over the template, even a stored empty one.
    if (!stored.isNull())
        return stored;
    return soutWithFormat(format, soutReplacements());
}

void Params::buildSoutWithFormat(const QString &format)
{
    setSout(soutWithFormat(format));
}

QString Params::widthReplacement() const
{
    const qint64 value = width();
    // 640 gives ",width=640"; 0 leaves the placeholder empty.
    return value != 0 ? qsFormat(",width=%ld", value) : QString();
}

QString Params::fpsReplacement() const
{
    // The text's leading number, as the helper reads it ("25fps" is 25).
    const float rate = NSDictionaryQS::floatForKey(dataStore_, QStringLiteral("fps"));
    // A zero or non-numeric rate adds nothing. Otherwise the stored text itself is inserted, so
    // "25fps" gives ",fps=25fps".
    return rate != 0.0f && !std::isnan(rate) ? qsFormat(",fps=%@", fpsString()) : QString();
}

QString Params::deinterlaceReplacement() const
{
    return deinterlace() ? QStringLiteral(",deinterlace") : QString();
}

QString Params::subtitleReplacement() const
{
    return subtitles() ? QStringLiteral(",soverlay") : QString();
}

QString Params::keyFrameString() const
{
    // The same value whatever setKeyFrame stored.
    return QStringLiteral("5");
}

void Params::buildAdditionalArguments()
{
    QStringList arguments;
    // Subtitle options are emitted only while subtitles are on.
    if (subtitles()) {
        if (!subEncoding().isEmpty())
            arguments << qsFormat("--subsdec-encoding=%@", subEncoding());
        if (!preferredLanguage().isEmpty())
            arguments << QStringLiteral("--sub-language=") + quoted(qsFormat("%@,any", preferredLanguage()));
    }
    if (!preferredAudioLanguageString().isEmpty())
        arguments << QStringLiteral("--audio-language=") + quoted(preferredAudioLanguageString());
    if (adjustsSpeed())
        arguments << qsFormat("--rate=%@", qsFormat("%.2f", speed()));
    if (!audioTrackString().isEmpty())
        arguments << qsFormat("--audio-track-id=%@", audioTrackString());
    if (!subtitleTrackString().isEmpty())
        arguments << qsFormat("--sub-track-id=%@", subtitleTrackString());
    // Font options need all three: the flag, a font and a non-zero size.
    if (useCustomSubtitleFont() && !subtitleFont().isEmpty() && subtitleSize() != 0) {
        arguments << qsFormat("--freetype-font=%@", subtitleFont());
        arguments << qsFormat("--freetype-fontsize=%ld", subtitleSize());
    }
    // Replaces any earlier "args"; with no options it stores "", which args() reads as an empty
    // list.
    setAdditionalArgs(arguments);
}
