/*
 * Answers questions about a QUrl and logs its parts. valueForParameter reads the parameters after
 * ";" in the path first, and falls back to the query after the first "?" of the encoded URL only
 * when the path has no ";". dumpURL builds one labelled line per part and formats each through
 * qsFormat. An invalid QVariant stands for a part the URL lacks.
 */
#include "foundation/NSURLQS.h"

#include "platform/QsFormat.h"

#include <QDebug>
#include <QFileInfo>
#include <QStringList>

namespace NSURLQS {

namespace {
// The RFC 1808 parameters of the path: the text after its first ";".
QString parameterString(const QUrl &url)
{
    // In the fully encoded form an escaped "%3B" stays three characters, so only a literal ";"
    // splits, and the answer keeps its escapes.
    const QString path = url.path(QUrl::FullyEncoded);
    const qsizetype semicolon = path.indexOf(QLatin1Char(';'));
    return semicolon < 0 ? QString() : path.mid(semicolon + 1);
}

QString pathWithoutParameters(const QUrl &url)
{
    // The decoded path is cut before its first ";", so "a/b;x=1" gives "a/b".
    const QString path = url.path();
    const qsizetype semicolon = path.indexOf(QLatin1Char(';'));
    return semicolon < 0 ? path : path.left(semicolon);
}

QVariant orNull(const QString &text)
{
    // A null text becomes an invalid QVariant, so a missing part is distinct from an empty one,
    // which stays a string.
    return text.isNull() ? QVariant() : QVariant(text);
}
} // namespace

QString valueForParameter(const QUrl &url, const QString &name)
{
    QString parameters = parameterString(url);
    if (parameters.isNull()) {
        const QString absolute = url.toString(QUrl::FullyEncoded);
        const qsizetype q = absolute.indexOf(QLatin1Char('?'));
        if (q < 0)
            return {};
        parameters = absolute.mid(q + 1);
    }
    // Matching is by the prefix "name=", case-sensitive, and the first such piece wins; a bare
    // "name" without "=" never matches. For example, "a=1&b=2" with name "b" answers "2".
    const QString prefix = name + QLatin1Char('=');
    const QStringList pieces = parameters.split(QLatin1Char('&'));
    for (const QString &piece : pieces) {
        if (piece.startsWith(prefix))
            return piece.mid(prefix.size());
    }
    return {};
}

bool isDirectory(const QUrl &url)
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir();
}

void dumpURL(const QUrl &url)
{
    // RemovePassword keeps the password out of every URL text logged below.
    const QString text = url.toString(QUrl::RemovePassword | QUrl::FullyEncoded);
    const QString scheme = url.scheme();
    const QString resourceSpecifier = scheme.isEmpty() ? text : text.mid(scheme.size() + 1);
    const QString standardized =
        url.adjusted(QUrl::NormalizePathSegments).toString(QUrl::RemovePassword | QUrl::FullyEncoded);
    const QVariant password = url.password().isNull() ? QVariant() : QVariant(QStringLiteral("<redacted>"));
    // QUrl reports -1 when there is no port, which becomes an invalid value.
    const QVariant port = url.port() < 0 ? QVariant() : QVariant(url.port());

    const QList<std::pair<const char *, QVariant>> lines = {
        {"url: %@", text},
        {"absoluteString: %@", text},
        {"absoluteURL: %@", text},
        {"base: %@", QVariant()}, // a QUrl is always absolute in this sense: no base
        {"fragment: %@", orNull(url.fragment())},
        {"host: %@", orNull(url.host())},
        {"parameterString: %@", orNull(parameterString(url))},
        {"password: %@", password},
        {"path: %@", pathWithoutParameters(url)},
        {"port: %@", port},
        {"query: %@", orNull(url.query())},
        {"rel path: %@", pathWithoutParameters(url)},
        {"rel string: %@", text},
        {"res spec: %@", resourceSpecifier},
        {"scheme: %@", orNull(scheme)},
        {"standardizedURL: %@", standardized},
        {"user: %@", orNull(url.userName())},
    };
    // Each label carries a %@ placeholder that qsFormat fills with the paired value.
    for (const auto &[format, value] : lines)
        qInfo().noquote() << qsFormat(QString::fromLatin1(format), value);
}

} // namespace NSURLQS
