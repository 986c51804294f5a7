#pragma once

#include "support/PrivateSessionBus.h"

#include <QMap>
#include <QString>

// A keyring as a person's desktop has it when the application starts: gnome-keyring-daemon on a
// session bus of the test's own (PrivateSessionBus: nothing else is activated there, so no
// desktop prompter comes up), its login keyring made with a password and then locked, as after a
// login that did not unlock it. Asking it for a locked item or storing into it makes it prompt
// through whatever owns the system prompter's name on that bus (tests/fixtures/prompter, or none).
// Or, for a start whose Secret Service never comes: a bus that starts the Secret Service on
// demand with a program that never takes its name.
class PrivateKeyring
{
public:
    enum class Kind { Locked, ActivationHangs };
    static inline const QString SecretsName = QStringLiteral("org.freedesktop.secrets");

    explicit PrivateKeyring(Kind kind = Kind::Locked);
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring &) = delete;
    PrivateKeyring &operator=(const PrivateKeyring &) = delete;

    // The bus and, for a locked keyring, the daemon with its login keyring still unlocked (for
    // store()); lock() locks it. False with why() when a program is missing or does not start.
    bool start();
    QString why() const { return why_.isEmpty() ? bus_.why() : why_; }
    PrivateSessionBus &bus() { return bus_; }

    // Stores an item into the login keyring while it is unlocked (the Secret Service's CreateItem
    // with its attributes, replacing an equal one).
    bool store(const QString &label, const QMap<QString, QString> &attributes, const QByteArray &secret);
    // Locks the login keyring, starting the daemon again first when it has gone (gnome-keyring may
    // end itself when a caller dismisses its unlock prompt); a keyring started again is locked only
    // once libsecret in this process has taken it in.
    bool lock();
    // Whether the bus has started the Secret Service that never comes (someone asked for it).
    bool activationAsked() const;

private:
    bool startDaemon();
    bool call(const QString &path, const QString &interface, const QString &method, const QVariantList &arguments,
              QList<QVariant> *reply = nullptr);

    Kind kind_;
    PrivateSessionBus bus_;
    QString why_;
};
