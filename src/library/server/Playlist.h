#pragma once

#include <QString>
#include <memory>

class HTTPDataHeaderResponse;

// An HLS playlist's text and the rewrites that make the playlist of a copy still being written
// safe to play. Every rewrite works on the text alone: no file or network access.
class Playlist
{
public:
    static inline const QString ContentType = QStringLiteral("application/vnd.apple.mpegurl");

    explicit Playlist(const QString &text = QString()) : stringRep_(text) {}

    // The file's bytes as UTF-8 text; nothing when the file cannot be read or is no UTF-8 text.
    static std::unique_ptr<Playlist> playlistWithPath(const QString &path);

    bool operator==(const Playlist &other) const { return stringRep_ == other.stringRep_; }

    const QString &stringRep() const { return stringRep_; }
    void setStringRep(const QString &text) { stringRep_ = text; }

    // Whether the end tag "#EXT-X-ENDLIST" is there, in any case.
    bool isFinal() const;
    // Removes newline characters from both ends.
    void trimNewlines();
    // Durations below 0 (a segment still being written when the playlist was saved) become 10 s.
    void fixNegatives();
    // Whole-second durations whose running totals round the real running totals up.
    void forceInteger();
    // Ends a playlist that has no end tag, so players treat it as a whole movie, not a live stream.
    void forceEnd();

    // The text as a response with the playlist content type.
    std::unique_ptr<HTTPDataHeaderResponse> httpResponse() const;

private:
    QString stringRep_;
};
