#pragma once

#include "support/PrivateSessionBus.h"

#include <QByteArray>
#include <QString>

// A private Evolution Data Server for a test: the source registry and the address-book factory on
// a session bus of the test's own (PrivateSessionBus), so that the user's own bus and address
// books are never touched. The services are waited for by their names on the bus, with a generous
// guard against a hang only. Where a program is missing or a service does not come up, start()
// says why, for the test to skip.
class EdsSession
{
public:
    static inline const QString SourcesName = QStringLiteral("org.gnome.evolution.dataserver.Sources5");
    static inline const QString AddressBookName = QStringLiteral("org.gnome.evolution.dataserver.AddressBook10");

    // contactsProgram: the fixture that adds vCards to the default address book.
    explicit EdsSession(const QString &contactsProgram);

    bool start();
    QString why() const { return why_.isEmpty() ? bus_.why() : why_; }
    QString busAddress() const { return bus_.address(); }

    // Points this process's session bus, HOME and XDG folders at the session, so that the
    // programs it starts use them; the destructor puts the old values back.
    void exportEnvironment() { bus_.exportEnvironment(); }
    // Adds the vCards to the default address book; false (with why()) when that fails.
    bool addContacts(const QByteArray &vcards);

private:
    QString contactsProgram_;
    PrivateSessionBus bus_;
    QString why_;
};
