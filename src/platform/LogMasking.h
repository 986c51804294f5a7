#pragma once

#include <QString>
#include <QUrl>

// What a log line may say of a secret: nothing. Every log line that may quote an address, an
// engine's message or an HTTP request goes through here first.
class LogMasking final
{
public:
    // The text with the password of the address given replaced by "***" wherever it appears
    // (decoded or encoded), every address it quotes written "user:***@", and the credentials of
    // an HTTP "Authorization:" header it quotes written "***".
    static QString withoutPasswords(const QString &text, const QUrl &address = QUrl());
};
