#pragma once

#include "platform/Logger.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QFileSystemWatcher;

// File-based message passing between processes sharing an application group folder (this
// application and its extension). A message is one file per identifier, "<identifier>.archive" in
// the channel's folder, replaced atomically on every pass; every process watching the folder
// hears each pass once, even when the same object is passed again. A listener hears only what is
// passed after it started listening. Objects are property-list values (nil allowed).
// Main thread only (the folder watcher runs on the thread that made the channel).
class Wormhole : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    using Listener = std::function<void(const QVariant &object)>;

    // directory: the folder, relative to the group folder (Paths::groupDir), that holds the
    // messages; empty for the group folder itself. The folder is created when missing.
    Wormhole(const QString &groupId, const QString &directory, QObject *parent = nullptr);
    ~Wormhole() override;

    QString messagePassingDirectory() const { return directory_; }

    // Writes the message; false (logged) when it could not be written or the identifier is not a
    // plain file name.
    bool passMessageObject(const QVariant &object, const QString &identifier);
    // The object last passed under the identifier, by any process; nil when none.
    QVariant messageWithIdentifier(const QString &identifier) const;
    // Replaces any listener of the identifier.
    void listenForMessageWithIdentifier(const QString &identifier, Listener listener);
    void stopListeningForMessageWithIdentifier(const QString &identifier);
    bool isListeningForMessageWithIdentifier(const QString &identifier) const;
    void clearMessageContentsForIdentifier(const QString &identifier);

private:
    struct Message
    {
        bool present = false;
        QString stamp; // unique per pass
        QVariant object;
    };
    struct Listening
    {
        Listener listener;
        QString lastStamp;
    };

    static bool isValidIdentifier(const QString &identifier);
    QString filePathForIdentifier(const QString &identifier) const;
    Message readMessage(const QString &identifier) const;
    void watchFolder();
    void folderChanged();

    QString directory_;
    QFileSystemWatcher *watcher_ = nullptr;
    QHash<QString, Listening> listeners_;
};
