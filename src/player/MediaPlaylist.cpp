/*
 * Reads playlist text line by line into parts, a completion flag and a first variant. It then
 * answers total length and the part at a time by summing the parts' seconds in order.
 */
#include "player/MediaPlaylist.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
// No part of a movie lasts longer than this; a longer one is a broken line.
constexpr double longestPartSeconds = 86400;

// Takes the leading decimal number after the tag, so "9.009,title" gives 9.009. A missing, zero,
// negative or over-a-day number gives 0.
double partSeconds(const QString &afterTag)
{
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const QRegularExpressionMatch match = leadingNumber.match(afterTag);
    const double seconds = match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0;
    return seconds > 0 && seconds <= longestPartSeconds ? seconds : 0;
}
} // namespace

MediaPlaylist MediaPlaylist::read(const QString &text)
{
    MediaPlaylist playlist;
    // Set by "#EXTINF:" until its address comes; a stream's address follows its "#EXT-X-STREAM-INF:".
    bool partOpen = false;
    bool streamOpen = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1String("#EXTINF:"))) {
            playlist.parts.append({partSeconds(line.mid(8)), QString()});
            partOpen = true;
        } else if (line.startsWith(QLatin1String("#EXT-X-ENDLIST"))) {
            playlist.complete = true;
        } else if (line.startsWith(QLatin1String("#EXT-X-STREAM-INF:"))) {
            streamOpen = true;
        } else if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            if (streamOpen) {
                // Only the first stream's address is kept; later stream addresses are read and
                // dropped.
                if (playlist.firstVariant.isEmpty())
                    playlist.firstVariant = line.trimmed();
            } else if (partOpen) {
                playlist.parts.last().uri = line.trimmed();
            } else {
                // An address with no pending "#EXTINF:" becomes a part of unknown length (0
                // seconds).
                playlist.parts.append({0, line.trimmed()});
            }
            partOpen = false;
            streamOpen = false;
        }
    }
    return playlist;
}

double MediaPlaylist::length() const
{
    double sum = 0;
    for (const Part &part : parts)
        sum += part.seconds;
    return sum;
}

qsizetype MediaPlaylist::partAt(double seconds) const
{
    double end = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        end += parts.at(i).seconds;
        // For parts of 10 and 6 seconds, 9.9 gives 0, 10 gives 1, and 16 gives 2 (past the end).
        if (seconds < end)
            return i;
    }
    return parts.size();
}
