// What the fingerprint service sends (a reply's or a signal's arguments) → the reader's reading of
// it. The input is one argument per line, "<type>:<value>": s string, b bool ("1" is true), i
// integer, l list of strings (comma-separated), o object path, y bytes. The oracles: a status is
// read only from (string, bool), a match only from "verify-match", a repeatable reading never
// from a finished verification; a device path is a real path; no finger name is empty.

#include "FuzzSupport.h"

#include "platform/FprintdReplies.h"

#include <QDBusObjectPath>

namespace {
QVariantList arguments(const QByteArray &input)
{
    QVariantList list;
    for (const QByteArray &line : input.split('\n')) {
        if (line.size() < 2 || line.at(1) != ':')
            continue;
        const QByteArray value = line.mid(2);
        switch (line.at(0)) {
        case 's':
            list << QString::fromUtf8(value);
            break;
        case 'b':
            list << (value == "1");
            break;
        case 'i':
            list << value.toInt();
            break;
        case 'l':
            list << QString::fromUtf8(value).split(QLatin1Char(','));
            break;
        case 'o': {
            // Qt refuses to hold an invalid path: as the bus would never deliver one.
            const QString path = QString::fromUtf8(value);
            QDBusObjectPath object;
            object.setPath(path);
            list << QVariant::fromValue(object);
            break;
        }
        case 'y':
            list << value;
            break;
        default:
            break;
        }
    }
    return list;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const QVariantList args = arguments(FuzzSupport::bytes(data, size));

    using Kind = FprintdReplies::VerifyStatus::Kind;
    const std::optional<FprintdReplies::VerifyStatus> status = FprintdReplies::verifyStatus(args);
    const bool statusShape = args.size() == 2 && args.at(0).typeId() == QMetaType::QString &&
                             args.at(1).typeId() == QMetaType::Bool;
    FUZZ_CHECK(status.has_value() == statusShape, QString::number(args.size()));
    if (status) {
        const bool done = args.at(1).toBool();
        FUZZ_CHECK((status->kind == Kind::Match) == (status->result == FprintdReplies::MatchResult), status->result);
        FUZZ_CHECK((status->kind == Kind::NoMatch) == (status->result == FprintdReplies::NoMatchResult), status->result);
        FUZZ_CHECK(!(done && (status->kind == Kind::Retry || status->kind == Kind::Pending)), status->result);
        FUZZ_CHECK(status->result == args.at(0).toString(), status->result);
    }

    if (const std::optional<QString> path = FprintdReplies::devicePath(args))
        FUZZ_CHECK(path->startsWith(QLatin1Char('/')) && path->size() > 1, *path);

    const QStringList fingers = FprintdReplies::enrolledFingers(args);
    FUZZ_CHECK(!fingers.contains(QString()), fingers.join(QLatin1Char(',')));
    FUZZ_CHECK(fingers.isEmpty() || (args.size() == 1 && args.at(0).typeId() == QMetaType::QStringList),
               fingers.join(QLatin1Char(',')));
    return 0;
}
