/*
 * Keeps keychain items in one JSON file with a "format" marker and an "items" array. Each
 * operation takes the mutex and loads the whole file, then searches or changes the list in memory.
 * Changes are written back whole through AtomicFileWriter with owner-only permission. Service and
 * access group are stored as plain strings, while account, generic and data are stored as base64.
 * load() treats a missing file as empty and renames an unreadable one aside; it fails only when
 * that rename fails, and the calling operation then returns IOError without writing.
 */
#include "platform/FileKeychainStore.h"

#include "platform/AtomicFileWriter.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QS_DEFINE_LOGGING(FileKeychainStore, 7)

namespace {
const QString FormatKey = QStringLiteral("format");
const QString FormatName = QStringLiteral("ReelcastKeychain");
const QString ItemsKey = QStringLiteral("items");
const QString ServiceKey = QStringLiteral("service");
const QString AccountKey = QStringLiteral("account");
const QString GroupKey = QStringLiteral("accessGroup");
const QString GenericKey = QStringLiteral("generic");
const QString DataKey = QStringLiteral("data");

QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// On failure *bytes is left as it was, and the caller treats the whole file as damaged.
bool fromBase64(const QJsonValue &value, QByteArray *bytes)
{
    if (!value.isString())
        return false;
    // Decoding aborts on any character outside the base64 alphabet instead of skipping it.
    const auto result = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    *bytes = *result;
    return true;
}
} // namespace

FileKeychainStore::FileKeychainStore(const QString &filePath)
    : filePath_(filePath)
{
}

QString FileKeychainStore::filePath() const
{
    // An empty path is resolved on every call, so a different data root applies from the next
    // operation.
    return filePath_.isEmpty() ? Paths::dataRoot() + QStringLiteral("/keychain.json") : filePath_;
}

int FileKeychainStore::copyMatching(const KeychainQuery &query, QByteArray *data)
{
    QMutexLocker locker(&mutex_);
    QList<KeychainItem> items;
    if (!load(filePath(), &items))
        return IOError;
    // The first match in file order wins. With a null data pointer the call only tests whether an
    // item exists.
    for (const KeychainItem &item : std::as_const(items)) {
        if (item.matches(query)) {
            if (data)
                *data = item.data;
            return Success;
        }
    }
    return ItemNotFound;
}

int FileKeychainStore::add(const KeychainQuery &attributes, const QByteArray &data)
{
    // Checked before locking: an item needs both a service and an account, otherwise the result is
    // Param.
    if (attributes.service.isEmpty() || attributes.account.isEmpty())
        return Param;
    QMutexLocker locker(&mutex_);
    const QString path = filePath();
    QList<KeychainItem> items;
    if (!load(path, &items))
        return IOError;
    // Duplicates are judged on service, account and access group alone. Adding the same triple
    // twice with different data gives DuplicateItem.
    for (const KeychainItem &item : std::as_const(items)) {
        if (item.service == attributes.service && item.account == attributes.account
            && item.accessGroup == attributes.accessGroup)
            return DuplicateItem;
    }
    items.append({attributes.service, attributes.account, attributes.accessGroup, attributes.generic, data});
    return save(path, items) ? Success : IOError;
}

int FileKeychainStore::update(const KeychainQuery &query, const QByteArray &data)
{
    QMutexLocker locker(&mutex_);
    const QString path = filePath();
    QList<KeychainItem> items;
    if (!load(path, &items))
        return IOError;
    bool found = false;
    bool changed = false;
    // Every matching item is updated, not only the first.
    for (KeychainItem &item : items) {
        if (item.matches(query)) {
            found = true;
            changed = changed || item.data != data;
            item.data = data;
        }
    }
    if (!found)
        return ItemNotFound;
    // What is on disk already holds the data (the days-used counter on a second start of the day):
    // nothing to write, nothing to flush.
    if (!changed)
        return Success;
    return save(path, items) ? Success : IOError;
}

int FileKeychainStore::remove(const KeychainQuery &query)
{
    QMutexLocker locker(&mutex_);
    const QString path = filePath();
    QList<KeychainItem> items;
    if (!load(path, &items))
        return IOError;
    // Every matching item is removed. A count of zero means nothing matched.
    if (items.removeIf([&](const KeychainItem &item) { return item.matches(query); }) == 0)
        return ItemNotFound;
    return save(path, items) ? Success : IOError;
}

// False only when the file exists, cannot be used and cannot be moved aside: then nothing may be
// written over it.
bool FileKeychainStore::load(const QString &path, QList<KeychainItem> *items)
{
    // Cleared first, so any failure leaves the caller with an empty list.
    items->clear();
    QFile file(path);
    if (!file.exists())
        return true;
    QString problem;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
        file.close();
        const QJsonObject root = document.object();
        // A JSON error wins over the format check. On a parse error the root object is empty, so
        // the loop below has nothing to read.
        if (parseError.error != QJsonParseError::NoError)
            problem = parseError.errorString();
        else if (root.value(FormatKey).toString() != FormatName || !root.value(ItemsKey).isArray())
            problem = QStringLiteral("not a keychain file");
        // The first bad item marks the whole file as damaged, and the items read so far are
        // cleared below.
        for (const QJsonValue &entry : root.value(ItemsKey).toArray()) {
            if (!problem.isEmpty())
                break;
            const QJsonObject object = entry.toObject();
            KeychainItem item;
            item.service = object.value(ServiceKey).toString();
            item.accessGroup = object.value(GroupKey).toString();
            // Service must be a string, and account, generic and data must decode as base64. A
            // missing access group becomes an empty string.
            if (!object.value(ServiceKey).isString() || !fromBase64(object.value(AccountKey), &item.account)
                || !fromBase64(object.value(GenericKey), &item.generic)
                || !fromBase64(object.value(DataKey), &item.data))
                problem = QStringLiteral("bad item");
            else
                items->append(item);
        }
    }
    if (problem.isEmpty())
        return true;
    items->clear();
    // The suffix is the Clock time to the millisecond, so damaged files moved aside in different
    // milliseconds get different names.
    const QString aside =
        path + QStringLiteral(".damaged-") + Clock::current().now().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (!QFile::rename(path, aside)) {
        QSLogError("Keychain file %@ could not be read (%@) nor moved aside", path, problem);
        return false;
    }
    QSLogError("Keychain file %@ could not be read (%@); kept as %@, starting empty", path, problem, aside);
    // Returns true with an empty list, so a following add writes a fresh file in the old file's
    // place.
    return true;
}

bool FileKeychainStore::save(const QString &path, const QList<KeychainItem> &items)
{
    QJsonArray array;
    for (const KeychainItem &item : items) {
        array.append(QJsonObject{{ServiceKey, item.service},
                                 {AccountKey, base64(item.account)},
                                 {GroupKey, item.accessGroup},
                                 {GenericKey, base64(item.generic)},
                                 {DataKey, base64(item.data)}});
    }
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{FormatKey, FormatName}, {ItemsKey, array}}).toJson(QJsonDocument::Indented);
    // Owner only, before any item reaches the disk.
    const AtomicFileWriter::Result written = AtomicFileWriter::write(path, bytes, AtomicFileWriter::OwnerOnly);
    // The change made in memory is lost, and the operation reports IOError.
    if (!written.ok()) {
        QSLogError("Keychain not saved: %@", written.errorString);
        return false;
    }
    return true;
}
