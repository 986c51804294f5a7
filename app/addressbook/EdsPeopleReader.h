#pragma once

#include "platform/AddressBookListing.h"

// Reads Evolution Data Server's address books through libebook on the session bus. Blocking: it
// runs in the reader program, never in the application.
class EdsPeopleReader
{
public:
    // Whether the source registry answers and the address-book factory opens the default book.
    static AddressBookListing probe();
    // The people with e-mail addresses in every enabled address book; available when at least
    // one book could be read.
    static AddressBookListing readPeople();
};
