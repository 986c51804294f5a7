// A log line that may quote a secret (Qt's error texts, GStreamer's messages, libvlc's log with
// the requests it sends) → the line as logged. Input: the address played on the first line, the
// text after it.

#include "FuzzSupport.h"

#include "platform/LogMasking.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QString input = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const qsizetype newline = input.indexOf(QLatin1Char('\n'));
    const QUrl address(newline < 0 ? input : input.left(newline));
    const QString text = newline < 0 ? QString() : input.mid(newline + 1);
    const QString masked = LogMasking::withoutPasswords(text, address);
    // The address's password is gone in every form ("***" is what masks it, so a password made
    // with stars may still be read in a row of them).
    for (const QUrl::ComponentFormattingOptions form : {QUrl::FullyDecoded, QUrl::PrettyDecoded, QUrl::FullyEncoded}) {
        const QString password = address.password(form);
        if (!password.isEmpty() && !password.contains(QLatin1Char('*')))
            FUZZ_CHECK(!masked.contains(password), masked);
    }
    // A request quoted with the address's own credentials keeps none of them, whatever the
    // password: the Base64 leaves every "Authorization: Basic" header, and appears no more often
    // elsewhere than the input had it.
    if (!address.password().isEmpty()) {
        const QString credentials = QString::fromLatin1(
            (address.userName(QUrl::FullyDecoded) + QLatin1Char(':') + address.password(QUrl::FullyDecoded)).toUtf8().toBase64());
        const QRegularExpression header(QStringLiteral("authorization:[ \\t]*Basic[ \\t]+")
                                            + QRegularExpression::escape(credentials),
                                        QRegularExpression::CaseInsensitiveOption);
        qsizetype headers = 0;
        for (auto it = header.globalMatch(text); it.hasNext(); it.next())
            ++headers;
        FUZZ_CHECK(masked.count(credentials) <= text.count(credentials) - headers, masked);
    }
    // Whatever address the line quotes keeps no password.
    static const QRegularExpression quoted(QStringLiteral(R"(//[^\s/@:'"]*:([^\s/@'"]*)@)"));
    for (const QRegularExpressionMatch &match : quoted.globalMatch(masked))
        FUZZ_CHECK(match.captured(1) == QLatin1String("***"), masked);
    // Masking what is masked changes nothing.
    FUZZ_CHECK(LogMasking::withoutPasswords(masked, address) == masked || address.password().contains(QLatin1Char('*')),
               masked);
    return 0;
}
