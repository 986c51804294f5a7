#pragma once

#include <QByteArray>
#include <QString>

// The maker's support mail, which carries the log and the debug reports of local copies: its
// address, the standard setting "QSLogMailAddress" (default "logs@quellmoor.com"), and the files
// handed to the mail program as attachments.
namespace SupportMail {

inline const QString AddressKey = QStringLiteral("QSLogMailAddress");
inline const QString DefaultAddress = QStringLiteral("logs@quellmoor.com");

QString address();
// Writes data as the file `name` in a folder of the caches only the user can read, where the mail
// program reads it after the mail was handed over; the path, or empty when it cannot be written.
QString attachmentFile(const QString &name, const QByteArray &data);

} // namespace SupportMail
