/*
 * Keeps the installed address book in a function-local pointer and hands out a static null one
 * while that pointer is empty.
 */
#include "platform/AddressBook.h"

#include "platform/NullAddressBook.h"

namespace {
AddressBook *&installed()
{
    static AddressBook *book = nullptr;
    return book;
}
} // namespace

AddressBook &AddressBook::shared()
{
    static NullAddressBook none;
    return installed() ? *installed() : none;
}

void AddressBook::install(AddressBook *addressBook)
{
    installed() = addressBook;
}
