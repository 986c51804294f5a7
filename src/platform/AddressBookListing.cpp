/*
 * Builds, reads and writes address-book listings: parse turns the reader's JSON into people and
 * hands them to available, which cleans, deduplicates and sorts them; unavailable carries a
 * cleaned reason; serialize writes the same keys back as compact JSON. cleaned and cut serve
 * names, addresses and reasons alike.
 */
#include "platform/AddressBookListing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

namespace {

const QString AvailableKey = QStringLiteral("available");
const QString ReasonKey = QStringLiteral("reason");
const QString PeopleKey = QStringLiteral("people");
const QString NameKey = QStringLiteral("name");
const QString EmailsKey = QStringLiteral("emails");

// Direction overrides and isolates would turn the rest of a row around: they are dropped.
bool isDirectionControl(char16_t c)
{
    // U+202A to U+202E are the embedding and override marks, U+2066 to U+2069 the isolate marks.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Cuts to at most `length` characters without splitting a surrogate pair, marking the cut.
QString cut(const QString &text, int length)
{
    if (text.size() <= length)
        return text;
    // One place is kept for the ellipsis: with length 200 and a 250-unit text, 199 units stay plus
    // the ellipsis; when the 199th is a high surrogate, only 198 stay, so its low half is not left
    // alone. Lengths count UTF-16 units.
    int end = length - 1;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QChar(0x2026);
}

} // namespace

AddressBookListing AddressBookListing::available(const QList<AddressBookPerson> &people)
{
    AddressBookListing listing;
    listing.available_ = true;
    QSet<QString> seen;
    for (const AddressBookPerson &person : people) {
        AddressBookPerson kept;
        kept.name = cut(cleaned(person.name), MaxNameLength);
        for (const QString &email : person.emails) {
            const QString address = cleaned(email);
            if (address.isEmpty() || address.size() > MaxAddressLength)
                continue;
            // The same person in two address books, or an address given twice: one row.
            const QString key = kept.name.toCaseFolded() + QLatin1Char('\n') + address.toCaseFolded();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            kept.emails.append(address);
        }
        if (!kept.emails.isEmpty())
            listing.people_.append(kept);
    }
    // Stable, so rows that compare equal keep the reader's order; a person with an empty name
    // sorts by the first address.
    std::stable_sort(listing.people_.begin(), listing.people_.end(),
                     [](const AddressBookPerson &a, const AddressBookPerson &b) {
                         return a.displayName().compare(b.displayName(), Qt::CaseInsensitive) < 0;
                     });
    return listing;
}

AddressBookListing AddressBookListing::unavailable(const QString &reason)
{
    AddressBookListing listing;
    listing.reason_ = cut(cleaned(reason), MaxReasonLength);
    if (listing.reason_.isEmpty())
        listing.reason_ = QStringLiteral("the address-book service did not answer");
    return listing;
}

AddressBookListing AddressBookListing::parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return unavailable(QStringLiteral("the address-book reader's answer could not be read"));
    const QJsonObject object = document.object();
    // A missing or non-boolean "available" counts as false; a missing or non-string reason reads
    // as empty, and unavailable() then gives its fixed reason.
    if (!object.value(AvailableKey).toBool(false))
        return unavailable(object.value(ReasonKey).toString());
    QList<AddressBookPerson> people;
    for (const QJsonValue &entry : object.value(PeopleKey).toArray()) {
        // An entry that is not an object reads as an empty object: a person without addresses,
        // whom available() drops.
        const QJsonObject fields = entry.toObject();
        AddressBookPerson person;
        person.name = fields.value(NameKey).toString();
        for (const QJsonValue &email : fields.value(EmailsKey).toArray()) {
            if (email.isString())
                person.emails.append(email.toString());
        }
        people.append(person);
    }
    return available(people);
}

QByteArray AddressBookListing::serialize() const
{
    QJsonObject object;
    object.insert(AvailableKey, available_);
    if (!available_)
        object.insert(ReasonKey, reason_);
    QJsonArray people;
    for (const AddressBookPerson &person : people_) {
        QJsonObject fields;
        fields.insert(NameKey, person.name);
        fields.insert(EmailsKey, QJsonArray::fromStringList(person.emails));
        people.append(fields);
    }
    object.insert(PeopleKey, people);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString AddressBookListing::cleaned(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // blank is a pending separator, set only once something has been written and emitted only
    // before the next piece, so none leads or trails: "  Ann \t Lee\n" becomes "Ann Lee".
    bool blank = false;
    auto append = [&out, &blank](QStringView piece) {
        if (blank)
            out += QLatin1Char(' ');
        blank = false;
        out += piece;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            append(QStringView(text).mid(i, 2));
            ++i;
        } else if (c.isSurrogate()) {
            append(u"\uFFFD");
        } else if (c.isSpace() || c.category() == QChar::Other_Control) {
            blank = !out.isEmpty();
        } else if (!isDirectionControl(c.unicode())) {
            append(QStringView(&c, 1));
        }
    }
    return out;
}
