// The address-book reader's answer → the people the picker lists. The oracle: every listing is
// clean (each person has an address; no name or address holds a control character, a blank at an
// end or beyond its length limit; an unavailable listing has a reason and no people), and what
// parses serializes to an answer that parses to the same listing.

#include "FuzzSupport.h"

#include "platform/AddressBookListing.h"

namespace {
bool clean(const QString &text, int limit)
{
    if (text.size() > limit || text != text.trimmed())
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || (c.isSpace() && c != QLatin1Char(' ')))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::initialize();
    const AddressBookListing listing = AddressBookListing::parse(FuzzSupport::bytes(data, size));
    if (!listing.isAvailable()) {
        FUZZ_CHECK(!listing.reason().isEmpty() && listing.people().isEmpty(), listing.reason());
        FUZZ_CHECK(clean(listing.reason(), AddressBookListing::MaxReasonLength), listing.reason());
    }
    for (const AddressBookPerson &person : listing.people()) {
        FUZZ_CHECK(!person.emails.isEmpty(), person.name);
        FUZZ_CHECK(clean(person.name, AddressBookListing::MaxNameLength), person.name);
        for (const QString &email : person.emails)
            FUZZ_CHECK(!email.isEmpty() && clean(email, AddressBookListing::MaxAddressLength), email);
    }
    const AddressBookListing again = AddressBookListing::parse(listing.serialize());
    FUZZ_CHECK(again.isAvailable() == listing.isAvailable() && again.reason() == listing.reason()
                   && again.people() == listing.people(),
               QString::fromUtf8(listing.serialize()));
    return 0;
}
