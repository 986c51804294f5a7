/*
 * Passes property-list values between processes of one application group. Each identifier is a
 * JSON file in a shared folder, and listeners hear about new messages through a directory watcher.
 * A pass writes a fresh random stamp alongside the encoded object. A listener remembers the last
 * stamp it saw and is called only when the stamp changes, so even an identical object passed twice
 * is reported twice. The watcher exists only while at least one identifier is being listened to.
 */
#include "library/controller/Wormhole.h"

#include "platform/AtomicFileWriter.h"
#include "platform/Paths.h"
#include "platform/PlistCodec.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUuid>

QS_DEFINE_LOGGING(Wormhole, 7)

namespace {
const QString StampKey = QStringLiteral("stamp");
const QString ObjectKey = QStringLiteral("object");
const QString Extension = QStringLiteral(".archive");
} // namespace

Wormhole::Wormhole(const QString &groupId, const QString &directory, QObject *parent)
    : QObject(parent)
{
    const QString group = Paths::groupDir(groupId);
    // An empty directory name uses the group folder itself; any other name becomes a subfolder of
    // it.
    directory_ = directory.isEmpty() ? group : QDir(group).filePath(directory);
    if (!Paths::ensureDir(directory_))
        QSLogError("cannot create the message folder %@", directory_);
}

Wormhole::~Wormhole() = default;

bool Wormhole::isValidIdentifier(const QString &identifier)
{
    // Rejects the empty name, names with a leading dot (such as "..x" or ".hidden"), slashes (such
    // as "a/b") and NUL. An identifier can therefore only name a file directly inside the message
    // folder.
    return !identifier.isEmpty() && !identifier.startsWith(QLatin1Char('.'))
           && !identifier.contains(QLatin1Char('/')) && !identifier.contains(QChar(0));
}

QString Wormhole::filePathForIdentifier(const QString &identifier) const
{
    return QDir(directory_).filePath(identifier + Extension);
}

bool Wormhole::passMessageObject(const QVariant &object, const QString &identifier)
{
    if (!isValidIdentifier(identifier)) {
        QSLogError("refused message identifier \"%@\"", identifier);
        return false;
    }
    bool ok = true;
    // ok turns false for values with no property-list form, and such values are refused. An
    // invalid QVariant passes this check but carries no object.
    const QVariant plain = PlistCodec::normalized(object, &ok);
    if (!ok) {
        QSLogError("message %@ carries no property-list value", identifier);
        return false;
    }
    QJsonObject message{{StampKey, QUuid::createUuid().toString(QUuid::WithoutBraces)}};
    // The object key is left out for an invalid value. Readers then get an invalid QVariant, while
    // the stamp still signals that a message was passed.
    if (plain.isValid())
        message.insert(ObjectKey, PlistCodec::encode(plain));

    const QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    const AtomicFileWriter::Result written = AtomicFileWriter::write(filePathForIdentifier(identifier), bytes);
    if (!written.ok()) {
        QSLogError("cannot pass message %@: %@", identifier, written.errorString);
        return false;
    }
    return true;
}

Wormhole::Message Wormhole::readMessage(const QString &identifier) const
{
    Message message;
    QFile file(filePathForIdentifier(identifier));
    if (!file.open(QIODevice::ReadOnly))
        return message;
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    const QString stamp = json.value(StampKey).toString();
    // A missing file or a file without a stamp leaves present false, so an unreadable file is
    // never reported to listeners.
    if (stamp.isEmpty()) {
        QSLogWarn("unreadable message %@", identifier);
        return message;
    }
    message.present = true;
    message.stamp = stamp;
    if (json.contains(ObjectKey)) {
        bool ok = true;
        // An object that cannot be decoded is logged only; the message still counts as present
        // with its stamp.
        message.object = PlistCodec::decode(json.value(ObjectKey), &ok);
        if (!ok)
            QSLogWarn("message %@ carries an unreadable object", identifier);
    }
    return message;
}

QVariant Wormhole::messageWithIdentifier(const QString &identifier) const
{
    if (!isValidIdentifier(identifier))
        return {};
    return readMessage(identifier).object;
}

void Wormhole::listenForMessageWithIdentifier(const QString &identifier, Listener listener)
{
    if (!isValidIdentifier(identifier) || !listener) {
        QSLogError("refused listener for \"%@\"", identifier);
        return;
    }
    // What is there already was passed before listening began.
    listeners_.insert(identifier, Listening{std::move(listener), readMessage(identifier).stamp});
    watchFolder();
}

void Wormhole::stopListeningForMessageWithIdentifier(const QString &identifier)
{
    listeners_.remove(identifier);
    if (listeners_.isEmpty() && watcher_) {
        // A listener may stop listening while the watcher reports.
        watcher_->deleteLater();
        watcher_ = nullptr;
    }
}

bool Wormhole::isListeningForMessageWithIdentifier(const QString &identifier) const
{
    return listeners_.contains(identifier);
}

void Wormhole::clearMessageContentsForIdentifier(const QString &identifier)
{
    if (!isValidIdentifier(identifier))
        return;
    const QString path = filePathForIdentifier(identifier);
    // An absent file counts as already cleared. Listeners are not called, because a deleted file
    // reads as not present.
    if (QFile::exists(path) && !QFile::remove(path))
        QSLogError("cannot clear message %@", identifier);
}

void Wormhole::watchFolder()
{
    // Only one watcher is kept for the whole folder, however many identifiers are listened to.
    if (watcher_)
        return;
    Paths::ensureDir(directory_);
    watcher_ = new QFileSystemWatcher(this);
    if (!watcher_->addPath(directory_))
        QSLogError("cannot watch the message folder %@", directory_);
    // Any change in the folder triggers a reread of every identifier being listened to.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { folderChanged(); });
}

void Wormhole::folderChanged()
{
    // A listener may stop listening, or end this channel, while it is told.
    const QPointer<Wormhole> self(this);
    // Iterating a copy of the keys lets a callback add or remove listeners without invalidating
    // the loop.
    const QStringList identifiers = listeners_.keys();
    for (const QString &identifier : identifiers) {
        if (!self)
            return;
        auto it = listeners_.find(identifier);
        if (it == listeners_.end())
            continue;
        const Message message = readMessage(identifier);
        if (!message.present || message.stamp == it->lastStamp)
            continue;
        // The stamp is recorded before the callback runs, so a change reported during the callback
        // is not delivered twice.
        it->lastStamp = message.stamp;
        // The listener is copied because the callback may remove its own entry, which would
        // destroy a listener held only by the map.
        const Listener listener = it->listener;
        listener(message.object);
    }
}
