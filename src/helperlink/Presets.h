#pragma once

#include "helperlink/Language.h"
#include "helperlink/Params.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>

// The transcoding choices the play-options screen offers, and the parameter set of a new job
// composed from the user's stored choice (standard settings "QSReelcastPresetMode",
// "QSSimpleSettingsChoice", "QSAdvancedWidthChoice", "QSAdvancedVideoChoice", "QSAdvancedAudioChoice",
// the manual and custom values, "usehelpersettings2"). Main thread only.
class Presets
{
public:
    using ParamsList = QList<std::shared_ptr<Params>>;

    Presets(); // builds the tables
    Presets(const Presets &) = delete;
    Presets &operator=(const Presets &) = delete;

    // One instance made on first use (the access factory keeps its own).
    static Presets &sharedPresets();
    // Test-only: the next sharedPresets() is made afresh.
    static void resetSharedForTesting();

    // Rebuilds every table in the current language.
    void reloadPresets();

    const ParamsList &widthPresets() const { return widthPresets_; }
    const ParamsList &videoBitratePresets() const { return videoBitratePresets_; }
    const ParamsList &audioPresets() const { return audioPresets_; }
    const ParamsList &simplifiedPresets() const { return simplifiedPresets_; }
    const QStringList &framerates() const { return framerates_; }
    const QStringList &framerateDescriptions() const { return framerateDescriptions_; }
    const QStringList &encodings() const { return encodings_; }
    const QStringList &encodingDescriptions() const { return encodingDescriptions_; }
    // Made on first use after each reload, in the language current at the reload: naming every
    // language in two locales takes thousands of lookups that start-up need not wait for.
    const QList<Language> &languageList() const;

    // A new set with the entries of the stored choice and "date" now.
    std::shared_ptr<Params> settingsDictionary() const;
    // The parameters of a new job for the helper's file (a create2 request).
    std::shared_ptr<Params> params2ForVideoCreation(const QString &path, const QString &type,
                                                    const QString &name) const;
    // The same with a filled output chain and player arguments. These are never for a helper:
    // the query form leaves them out.
    std::shared_ptr<Params> paramsForVideoCreation(const QString &path, const QString &type, const QString &name,
                                                   const QString &soutFormat) const;
    // The output-chain template.
    static QString reelcastSoutFormat();

    std::shared_ptr<Params> customAudioParams() const;
    std::shared_ptr<Params> customVideoParams() const;
    std::shared_ptr<Params> manualSettingsParams() const;
    // The (trimmed) text when it is a whole number above 0, else the default.
    static QString checkString(const QString &string, const QString &withDefault);
    // The text with its preset words translated.
    static QString translate(const QString &text);

    // The name of the first language with that setting; "" when none.
    QString languageDescriptionForLanguageSetting(const QString &setting) const;
    // The description of the encoding; "" when it is not in the table.
    QString encodingDescriptionForEncoding(const QString &encoding) const;
    void setDescriptionForFirstLanguageItem(const QString &text);

private:
    void loadLanguages() const;
    // The stored choice with the file, name and type of the job.
    std::shared_ptr<Params> jobParams(const QString &path, const QString &type, const QString &name) const;

    ParamsList widthPresets_;
    ParamsList videoBitratePresets_;
    ParamsList audioPresets_;
    ParamsList simplifiedPresets_;
    QStringList framerates_;
    QStringList framerateDescriptions_;
    QStringList encodings_;
    QStringList encodingDescriptions_;
    mutable QList<Language> languageList_;
    mutable bool languagesLoaded_ = false;
    QLocale languageLocale_;
};
