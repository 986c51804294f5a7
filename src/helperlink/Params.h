#pragma once

#include "platform/Logger.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <utility>

// One parameter set of a transcoding job or stream: a string-keyed dictionary with typed
// accessors. The same dictionary is the query of the helper's create2 and info commands
// (urlString), the "params" of the helper's job entries, the JSON file beside local movies and in
// copy folders, and a row of the preset tables. Sets are shared by reference (std::shared_ptr),
// as the movies that hold them expect; nullptr stands for "no parameters". Main thread only,
// except sharedAdvancedParams(), which may be first asked from any thread.
class Params
{
    QS_DECLARE_LOGGING
public:
    // The placeholder keys of an output-chain template with their texts, in filling order.
    using Replacements = QList<std::pair<QString, QString>>;

    Params() = default;

    // A set over a copy of the dictionary; a "usehelpersettings2" entry becomes "usehelpersettings".
    static std::shared_ptr<Params> paramsWithDictionary(const QVariantMap &dictionary);
    // The set saved in the file, or nullptr when the file is missing, empty or not a JSON object.
    static std::shared_ptr<Params> paramsWithFile(const QString &path);
    // The advanced parameters every composed job carries: the stored "QSAdvancedParams", else the
    // advanced defaults. One set for the process.
    static std::shared_ptr<Params> sharedAdvancedParams();
    // Test-only: the next sharedAdvancedParams() is made afresh.
    static void resetSharedAdvancedParamsForTesting();

    // "<Params: 0x…> - <set>".
    QString description() const;
    // Writes the compact JSON atomically, creating the folder; false when nothing was written.
    bool saveToFile(const QString &path) const;
    // The compact JSON of the dictionary; null when a value has no JSON form.
    QByteArray qsJsonData() const;
    // The dictionary, so that a set nested in another stored value writes as its dictionary.
    QVariant proxyForJson() const;
    // Copies every entry of other over this set (other's values win).
    void addEntriesFromParams(const Params &other);
    // The query form: "&key=value" for every entry with a text form, both escaped; "" when empty.
    // Output chains and player arguments ("sout", "args") are never part of it: a helper must
    // not be handed a chain or options to run.
    QString urlString() const;

    // Direct access, logged: callers should use the typed accessors.
    void setObject(const QVariant &value, const QString &key);
    void removeObjectForKey(const QString &key);
    QVariant objectForKey(const QString &key) const;
    const QVariantMap &dataStore() const { return dataStore_; }

    // Stores the dictionary as the standard setting "QSAdvancedParams" and writes the settings.
    void saveAsAdvancedParams() const;
    void setAdvancedDefaults();
    // "preflanguage": empty for English, else "<code>,<English name>,<name in the current locale>"
    // for the user's first preferred language.
    void setDefaultSubtitleLanguage();

    // ---- the keys
    QString key() const; // null, with an error log, when absent
    void setKey(const QString &value);
    // The stored name, else the one derived from "file" (which is then stored).
    QString name();
    void setName(const QString &value);
    QString file() const;
    void setFile(const QString &value);
    QString type() const;
    void setType(const QString &value);
    QSet<QString> tags() const;
    void setTags(const QSet<QString> &value);
    QString sout() const;
    void setSout(const QString &value);
    // Split on "," except inside a pair of double quotes; empty when none.
    QStringList args() const;
    void setAdditionalArgs(const QStringList &value);
    qint64 status() const;
    void setStatus(qint64 value);
    // Empty when absent.
    QVariantMap movieInfo() const;
    void setMovieInfo(const QVariantMap &value);
    // The information's "duration", in whole seconds.
    qint64 movieDuration() const;
    bool synced() const;
    void setSynced(bool value);
    QString clientId() const;
    void setClientId(const QString &value);
    QString serverId() const;
    void setServerId(const QString &value);
    // The creation time (invalid when absent or unreadable), parsed once per text.
    QDateTime date() const;
    // Now, as "yyyy-MM-dd HH:mm:ss +0000".
    void setDateAsNow();
    bool useHelperSettings() const;
    void setUseHelperSettings(bool value);
    QString setDescription() const; // "set": the quality text
    void setSetDescription(const QString &value);
    QString goodFor() const;
    void setGoodFor(const QString &value);
    QString audioBitrateString() const;
    void setAudioBitrate(qint64 value);
    QString videoBitrateString() const;
    qint64 videoBitrate() const;
    void setVideoBitrate(qint64 value);
    QString widthString() const;
    qint64 width() const; // 0: the source's own width
    void setWidth(qint64 value);
    void setKeyFrame(qint64 value);
    void setFramerate(qint64 value);
    QString fpsString() const; // "0" (the source's own rate) when absent or empty
    void setFpsString(const QString &value);
    bool deinterlace() const;
    void setDeinterlace(bool value);
    bool subtitles() const; // YES when absent
    void setSubtitles(bool value);
    QString seglenString() const; // "10" when absent
    void setSeglenString(const QString &value);
    QString audioCodec() const; // "mp3" when absent
    void setAudioCodec(const QString &value);
    bool adjustsSpeed() const;
    void setAdjustsSpeed(bool value);
    float speed() const; // clamped to 0.5 ... 4.0
    void setSpeed(float value);
    QString subEncoding() const; // empty when absent
    void setSubEncoding(const QString &value);
    QString preferredLanguage() const; // empty when absent
    void setPreferredLanguage(const QString &value);
    QString preferredAudioLanguageString() const; // empty when absent
    void setPreferredAudioLanguageString(const QString &value);
    QString audioTrackString() const;
    void setAudioTrackString(const QString &value);
    QString subtitleTrackString() const;
    void setSubtitleTrackString(const QString &value);
    QString subtitleFont() const;
    void setSubtitleFont(const QString &value);
    qint64 subtitleSize() const;
    void setSubtitleSize(qint64 value);
    bool useCustomSubtitleFont() const;
    // YES also fills an unset size (14) and font ("LucidaGrande").
    void setUseCustomSubtitleFont(bool value);

    // ---- the output chain and player arguments (the helper composes its own; nothing sends these)
    Replacements soutReplacements() const;
    // Replaces every "**<key>**" of the template by its text, key by key.
    QString soutWithFormat(const QString &format, const Replacements &replacements) const;
    // The stored "sout", else the template filled from this set.
    QString soutWithFormat(const QString &format) const;
    // Stores soutWithFormat(format) as "sout".
    void buildSoutWithFormat(const QString &format);
    QString widthReplacement() const;
    QString fpsReplacement() const;
    QString deinterlaceReplacement() const;
    QString subtitleReplacement() const;
    QString keyFrameString() const; // always "5"
    // The player options of this set, stored as "args".
    void buildAdditionalArguments();

private:
    QString stringForKey(const QString &key) const;
    void setString(const QString &value, const QString &key);
    void setDecimal(qint64 value, const QString &key);
    bool boolForKey(const QString &key, bool absent = false) const;
    void setBool(bool value, const QString &key);

    QVariantMap dataStore_;
    // The date parsed from the "date" text it was read from; re-parsed when that text changes.
    mutable QDateTime cachedDate_;
    mutable QString cachedDateText_;
};
