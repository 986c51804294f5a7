#include "library/server/Playlist.h"

#include "foundation/NSDataQS.h"
#include "library/server/HTTPDataHeaderResponse.h"

#include <QFile>
#include <QStringList>
#include <cmath>
#include <cstdlib>

namespace {

const QString DurationTag = QStringLiteral("#EXTINF:");
const QString EndTag = QStringLiteral("#EXT-X-ENDLIST");
// A playlist is a few hundred kilobytes at most; anything far bigger is not one.
constexpr qint64 MaxPlaylistBytes = 16 * 1024 * 1024;
constexpr qint64 ReadChunkBytes = 64 * 1024;
// Whole seconds are exact in a double up to 2^53; a running total past that has no whole-second form.
constexpr double MaxWholeSeconds = 9007199254740992.0;

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The leading number of the text, as a number reader that stops at the first character that
// cannot continue it: optional blanks, sign, digits, fraction, exponent; 0 when there is none.
double leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    QByteArray number;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        number += char(text[i++].unicode());
    auto digits = [&] {
        qsizetype n = 0;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
            number += char(text[i++].unicode());
            ++n;
        }
        return n;
    };
    qsizetype mantissa = digits();
    if (i < text.size() && text[i] == u'.') {
        number += '.';
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return 0.0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        const qsizetype mantissaLength = number.size();
        number += 'e';
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            number += char(text[i++].unicode());
        if (digits() == 0)
            number.truncate(mantissaLength); // "4e" is 4: the exponent needs digits
    }
    return std::strtod(number.constData(), nullptr);
}

// The duration of a "#EXTINF:" line: the text after the tag, less one trailing ",".
double durationOf(const QString &line)
{
    QStringView rest = QStringView(line).mid(DurationTag.size());
    if (rest.endsWith(u','))
        rest.chop(1);
    return leadingNumber(rest);
}

} // namespace

std::unique_ptr<Playlist> Playlist::playlistWithPath(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.size() > MaxPlaylistBytes)
        return nullptr;
    // Read up to the end, which a copy still being written may move meanwhile, in chunks: asking
    // for the whole bound at once would allocate (and give back) 16 MB for every request.
    QByteArray bytes;
    bytes.reserve(qsizetype(file.size()));
    char chunk[ReadChunkBytes];
    for (;;) {
        const qint64 read = file.read(chunk, ReadChunkBytes);
        if (read < 0)
            return nullptr;
        if (read == 0)
            break;
        bytes.append(chunk, qsizetype(read));
        if (bytes.size() > MaxPlaylistBytes)
            return nullptr;
    }
    const QString text = NSDataQS::string(bytes);
    if (text.isNull())
        return nullptr;
    return std::make_unique<Playlist>(text);
}

bool Playlist::isFinal() const
{
    return stringRep_.contains(EndTag, Qt::CaseInsensitive);
}

void Playlist::trimNewlines()
{
    qsizetype begin = 0;
    qsizetype end = stringRep_.size();
    while (begin < end && isNewline(stringRep_[begin]))
        ++begin;
    while (end > begin && isNewline(stringRep_[end - 1]))
        --end;
    stringRep_ = stringRep_.mid(begin, end - begin);
}

void Playlist::fixNegatives()
{
    QStringList lines = stringRep_.split(u'\n');
    bool changed = false;
    for (QString &line : lines) {
        if (line.startsWith(DurationTag) && durationOf(line) < 0) {
            line = QStringLiteral("#EXTINF:10,");
            changed = true;
        }
    }
    if (changed)
        stringRep_ = lines.join(u'\n');
}

void Playlist::forceInteger()
{
    QStringList lines = stringRep_.split(u'\n');
    bool changed = false;
    double total = 0;
    qint64 previousWhole = 0;
    for (QString &line : lines) {
        if (!line.startsWith(DurationTag))
            continue;
        const double duration = durationOf(line);
        // A duration no segment has ("1e300", an overflowing number) stays as written, uncounted.
        if (!std::isfinite(total + duration) || std::fabs(total + duration) >= MaxWholeSeconds)
            continue;
        total += duration;
        // Sums of decimal durations drift by a few ulps; 0.1 added thirty times is still 3 s.
        const qint64 whole = qint64(std::ceil(total - 1e-9));
        const qint64 step = whole - previousWhole;
        if (duration != double(step)) {
            line = QStringLiteral("#EXTINF:%1,").arg(step);
            changed = true;
        }
        previousWhole = whole;
    }
    if (changed)
        stringRep_ = lines.join(u'\n');
}

void Playlist::forceEnd()
{
    if (isFinal())
        return;
    trimNewlines();
    stringRep_ += QStringLiteral("\n#EXT-X-ENDLIST\n");
}

std::unique_ptr<HTTPDataHeaderResponse> Playlist::httpResponse() const
{
    auto response = HTTPDataHeaderResponse::responseFromString(stringRep_);
    response->qsAddHeaders({{QStringLiteral("Content-Type"), ContentType}});
    return response;
}
