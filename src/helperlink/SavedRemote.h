#pragma once

#include <QJsonObject>
#include <QString>

// What the saved-remotes archive keeps of a remote the user added by address: its base address,
// its display name and its key ("saved-" followed by the key names its bookmarks, current folder
// and password digest). A plain value: the helper record is made from it and saved back into it.
struct SavedRemote
{
    QString host; // null when the remote has none
    QString name;
    QString savedRemotePasswordKey;

    bool operator==(const SavedRemote &other) const = default;

    // The archived form: {"host", "name", "savedRemotePasswordKey"}, a null value left out.
    QJsonObject toJson() const;
    // False, leaving *remote alone, when json is not an object or a field is not a string.
    static bool fromJson(const QJsonValue &json, SavedRemote *remote);
};
