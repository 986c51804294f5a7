#include "platform/NullAddressBook.h"

#include "platform/MainThread.h"

void NullAddressBook::probe(Handler handler)
{
    readPeople(std::move(handler));
}

void NullAddressBook::readPeople(Handler handler)
{
    // Answered later, as every address book answers.
    runOnMain([handler = std::move(handler)] { handler(AddressBookListing::unavailable(Reason)); });
}
