#pragma once

#include "platform/AddressBookListing.h"

#include <functional>

// The desktop's address book, as the set-up screen's find button and the people picker use it.
// Both questions are answered later, on the main thread, exactly once; neither blocks. The
// application installs its implementation at start-up; until then (and where none is installed)
// the null one answers that no address-book service is there. Main thread only.
class AddressBook
{
public:
    using Handler = std::function<void(const AddressBookListing &listing)>;

    virtual ~AddressBook() = default;

    // Whether an address-book service answers (the listing holds no people).
    virtual void probe(Handler handler) = 0;
    // The people with e-mail addresses in every address book the service offers.
    virtual void readPeople(Handler handler) = 0;

    // The installed address book, else the null one.
    static AddressBook &shared();
    // Not owned; nullptr goes back to the null one.
    static void install(AddressBook *addressBook);
};
