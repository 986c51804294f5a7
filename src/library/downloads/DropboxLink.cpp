/*
 * Turns pasted text into a chooser result, rewriting Dropbox shared links to their direct host and
 * dropping the fragment from every accepted link.
 */
#include "library/downloads/DropboxLink.h"

#include <QUrlQuery>

namespace DropboxLink {

std::optional<DBChooserResult> chooserResultFromLink(const QString &text)
{
    // StrictMode makes a malformed link invalid instead of quietly repaired, so the check below
    // refuses it.
    QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    const QString name = url.fileName(QUrl::FullyDecoded);
    if (name.isEmpty())
        return std::nullopt;
    const QString host = url.host().toLower();
    if (host == QLatin1String("www.dropbox.com") || host == QLatin1String("dropbox.com")) {
        url.setScheme(QStringLiteral("https"));
        url.setHost(QStringLiteral("dl.dropboxusercontent.com"));
        // Clearing the port keeps any port of the shared link off the direct host, so e.g.
        // "dropbox.com:8443" becomes the default https port.
        url.setPort(-1);
        QUrlQuery query(url);
        query.removeAllQueryItems(QStringLiteral("dl"));
        query.removeAllQueryItems(QStringLiteral("raw"));
        url.setQuery(query);
    }
    url.setFragment(QString());
    return DBChooserResult{name, url};
}

} // namespace DropboxLink
