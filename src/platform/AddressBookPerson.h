#pragma once

#include <QString>
#include <QStringList>

// One person of the desktop's address book as the people picker shows it: a name (possibly empty)
// and the person's e-mail addresses, cleaned of control characters and surplus blanks.
struct AddressBookPerson
{
    QString name;
    QStringList emails;

    // What the picker's row reads: the name, else the first address.
    QString displayName() const { return name.isEmpty() && !emails.isEmpty() ? emails.first() : name; }
    bool operator==(const AddressBookPerson &other) const = default;
};
