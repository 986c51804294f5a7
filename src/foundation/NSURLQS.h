#pragma once

#include <QString>
#include <QUrl>

namespace NSURLQS {

// The value of the first "name=" piece of the URL's parameters (after ";" in the path, else after
// the first "?"), still percent-escaped; null when there is none.
QString valueForParameter(const QUrl &url, const QString &name);
// A local file URL naming a folder.
bool isDirectory(const QUrl &url);
// Logs every part of the URL to the console (Qt's message handler) for debugging. The password
// is never shown: its line reads "<redacted>" and the URL texts leave it out.
void dumpURL(const QUrl &url);

} // namespace NSURLQS
