#pragma once

#include "platform/AddressBookPerson.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What the address-book reader answers, and the one form it travels in between the reader program
// and the application (a JSON object): whether an address-book service answered, why not when it
// did not, and the people with e-mail addresses. Parsing takes the reader's output as outside input:
// it never fails, it answers "unavailable" with a reason for anything it cannot read, and it cleans
// every name and address (control characters, surplus blanks, empty or overlong values, repeats).
class AddressBookListing
{
public:
    // Longer names are cut (with an ellipsis); longer addresses are no addresses (RFC 5321).
    static constexpr int MaxNameLength = 200;
    static constexpr int MaxAddressLength = 254;
    static constexpr int MaxReasonLength = 300;

    static AddressBookListing available(const QList<AddressBookPerson> &people = {});
    static AddressBookListing unavailable(const QString &reason);

    // Never fails: unreadable input is an unavailable listing saying so. The people come sorted by
    // what their rows read (case-insensitively), each with at least one address.
    static AddressBookListing parse(const QByteArray &json);
    QByteArray serialize() const;

    bool isAvailable() const { return available_; }
    QString reason() const { return reason_; }
    const QList<AddressBookPerson> &people() const { return people_; }

    // A name or address as shown: control characters become blanks, runs of blanks one, no blanks
    // at either end.
    static QString cleaned(const QString &text);

private:
    bool available_ = false;
    QString reason_;
    QList<AddressBookPerson> people_;
};
