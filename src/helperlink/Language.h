#pragma once

#include <QString>

// One entry of the language table: the text shown and the value stored as a preferred language
// ("<code>,<English name>,<name in its own locale>", empty for the default).
class Language
{
public:
    Language() = default;
    Language(const QString &name, const QString &settingString);
    static Language languageWithDescription(const QString &name, const QString &settingString);

    QString name() const { return name_; }
    void setName(const QString &name) { name_ = name; }
    QString settingString() const { return settingString_; }
    void setSettingString(const QString &settingString) { settingString_ = settingString; }

    // "<name> (<setting>)", or "<name> " when the setting is empty.
    QString expandedDescription() const;

private:
    QString name_;
    QString settingString_;
};
