#pragma once

#include <QList>
#include <QString>

// What an HLS playlist's text lists: its parts, each with its length and its address as written
// (relative to the playlist), whether it is complete ("#EXT-X-ENDLIST"), and, for a master
// playlist, the address of its first stream. Tags are read as line prefixes; a line ending in
// "\r" counts as one ending in "\n".
class MediaPlaylist final
{
public:
    struct Part
    {
        // Seconds; 0 when its "#EXTINF:" gives no usable length (none, negative, over a day).
        double seconds = 0;
        QString uri;
    };

    static MediaPlaylist read(const QString &text);

    QList<Part> parts;
    bool complete = false;
    QString firstVariant;

    // The sum of the parts' lengths.
    double length() const;
    // The part that plays at `seconds` from the start: parts.size() when past the last.
    qsizetype partAt(double seconds) const;
};
