/*
 * Parses a single-range "Range" header against a body size; any form it does not handle yields no
 * value, which means the whole body.
 */
#include "library/server/HTTPResponse.h"

#include <limits>

namespace {

// Digits only, no sign, no overflow; nothing for anything else.
std::optional<qint64> number(const QByteArray &text)
{
    // Eighteen digits stay below 10^18, which is under the qint64 maximum, so the loop cannot
    // overflow.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::optional<HTTPResponse::ByteRange> HTTPResponse::requestedRange(const QByteArray &header, qint64 size)
{
    const QByteArray spec = header.trimmed();
    if (!spec.startsWith("bytes="))
        return std::nullopt;
    const QByteArray set = spec.mid(6).trimmed();
    if (set.contains(','))
        return std::nullopt;
    const qsizetype dash = set.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    const QByteArray from = set.left(dash).trimmed();
    const QByteArray to = set.mid(dash + 1).trimmed();
    const ByteRange unsatisfiable{1, 0};
    if (from.isEmpty()) {
        // The last n bytes.
        const auto suffix = number(to);
        if (!suffix)
            return std::nullopt;
        if (*suffix == 0 || size == 0)
            return unsatisfiable;
        // For size 1000, "-300" gives 700-999, "-5000" gives 0-999, and "-0" is unsatisfiable.
        return ByteRange{size - std::min(*suffix, size), size - 1};
    }
    const auto first = number(from);
    if (!first)
        return std::nullopt;
    qint64 last = size - 1;
    if (!to.isEmpty()) {
        const auto end = number(to);
        if (!end || *end < *first)
            return std::nullopt; // a malformed range is ignored
        // The end is clipped to the body: "500-2000" on 1000 bytes gives 500-999, while "1000-"
        // reaches first >= size and is unsatisfiable.
        last = std::min(*end, size - 1);
    }
    if (*first >= size)
        return unsatisfiable;
    return ByteRange{*first, last};
}
