#include "platform/LogMasking.h"

#include <QRegularExpression>

QString LogMasking::withoutPasswords(const QString &text, const QUrl &address)
{
    // A request's credentials as an engine's debugging quotes it (Basic is only Base64), first:
    // a known password masked before could break up the header's name and leave them whole.
    static const QRegularExpression authorization(
        QStringLiteral(R"(((?:proxy-)?authorization:[ \t]*(?:[!-~]+[ \t]+)?)[^\r\n]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(authorization, QStringLiteral("\\1***"));
    // The known password, in every form a message may quote it.
    for (const QUrl::ComponentFormattingOptions form : {QUrl::FullyDecoded, QUrl::PrettyDecoded, QUrl::FullyEncoded}) {
        const QString password = address.password(form);
        if (!password.isEmpty())
            masked.replace(password, QStringLiteral("***"));
    }
    // The user information of any address ("scheme://user:password@host", or as engines quote a
    // location, "user:password@host"): a user keeps their name, never their password.
    static const QRegularExpression userInfo(QStringLiteral(R"(([^\s/@:'"]*):[^\s/@'"]*@)"));
    masked.replace(userInfo, QStringLiteral("\\1:***@"));
    return masked;
}
