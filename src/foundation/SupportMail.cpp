/*
 * Answers the support address, preferring the user-defaults setting whenever it is non-empty, and
 * writes mail attachments into an owner-only folder of the caches.
 */
#include "foundation/SupportMail.h"

#include "foundation/NSUserDefaultsQS.h"
#include "platform/AtomicFileWriter.h"
#include "platform/Logger.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>

QS_FIXED_LOGGING(SupportMail, LogLevelDefault)

namespace SupportMail {

QString address()
{
    const QString address = NSUserDefaultsQS::standardUserDefaults()->stringForKey(AddressKey);
    return address.isEmpty() ? DefaultAddress : address;
}

QString attachmentFile(const QString &name, const QByteArray &data)
{
    const QString folder = Paths::cachesDir() + QStringLiteral("/MailAttachments");
    // A folder that cannot be made gives an empty path, without logging.
    if (!QDir().mkpath(folder))
        return {};
    // The permissions are set on every call, also on a folder that already exists.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path = folder + QLatin1Char('/') + name;
    const AtomicFileWriter::Result written = AtomicFileWriter::write(path, data);
    if (!written.ok()) {
        QSLogError("%@ not attached: %@", name, written.errorString);
        return {};
    }
    return path;
}

} // namespace SupportMail
