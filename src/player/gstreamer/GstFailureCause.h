#pragma once

#include <QPair>
#include <QString>

// What a GStreamer error says went wrong with a movie, in the terms a person is told: the server
// gave an HTTP status, could not be reached, had no such movie, or the contents cannot be
// played. Only an HTTP source's own answer (its status) or a missing plugin is certain; anything
// else from a network address may be the connection's doing (an adaptive demuxer reports a
// playlist it could no longer fetch as a stream error, a segment cut off as damaged data), so it
// is a guess until the address has been asked again.
class GstFailureCause final
{
public:
    enum class Cause {
        CannotOpen,    // the movie could not be opened (or the server refused it with some status)
        CannotConnect, // the server could not be reached, or stopped answering
        NotFound,      // no such movie, or no such part of it
        NotPlayable,   // the contents cannot be played
    };

    struct Reading
    {
        Cause cause = Cause::CannotOpen;
        // The HTTP status the server answered (100 to 599); 0 when it answered none.
        int httpStatus = 0;
        // Said by the source itself: no need to ask the address again.
        bool certain = false;
    };

    // The status souphttpsrc gives in its debugging text ("Not Found (404), URL: …"), which an
    // adaptive demuxer copies into its own message about a segment: an HTTP status, or one of
    // libsoup's own codes (1 to 99) for a request that got no answer. 0 when the text has none.
    static int soupStatus(const QString &text);

    // domain: the error's domain name ("gst-resource-error-quark" …); code: its code in that
    // domain; soupStatus: as above, 0 when none.
    static Reading read(const QString &domain, int code, int soupStatus);

    // The cause as the log names it.
    static QString name(Cause cause);

    // What the address said when asked again: an HTTP status, or no answer at all. An answer
    // without an error status leaves the error's own reading.
    static Reading afterAsking(const Reading &reading, bool answered, int httpStatus);

    // What a person is told of it, in their words, never GStreamer's: a short title and one
    // sentence. partOfMovie: what failed is a part the movie's address led to (a segment of its
    // playlist); afterStart: the movie had been opened; fromHelper: it is a helper computer's stream.
    static QPair<QString, QString> alert(const Reading &reading, bool partOfMovie, bool afterStart, bool fromHelper);
};
