#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QVariant>

class QJsonDocument;

// A helper's movie list read off the main thread: each job's entry with a key that tells an
// unchanged entry from a changed one (its compact JSON text). Plain data, handed to the main
// thread whole.
class MovieListReply
{
public:
    struct Entry
    {
        QJsonObject entry;
        QByteArray key;
    };

    // The "movies" array of the reply; entries that are not objects are skipped (and counted).
    static MovieListReply fromDocument(const QJsonDocument &document);
    // The reply as a helper request gives it: its document, or its variant form.
    static MovieListReply fromReply(const QVariant &reply);

    // False when the reply is not a JSON object.
    bool isValid() const { return valid_; }
    const QList<Entry> &entries() const { return entries_; }
    int skippedEntries() const { return skipped_; }

private:
    static MovieListReply fromObject(const QJsonObject &object);

    bool valid_ = false;
    QList<Entry> entries_;
    int skipped_ = 0;
};

Q_DECLARE_METATYPE(MovieListReply)
