#pragma once

#include "platform/AddressBook.h"

// The address book where no address-book service is: every question is answered "unavailable".
class NullAddressBook final : public AddressBook
{
public:
    static inline const QString Reason = QStringLiteral("no address-book service on this desktop");

    void probe(Handler handler) override;
    void readPeople(Handler handler) override;
};
