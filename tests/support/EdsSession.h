#pragma once

#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A private Evolution Data Server for a test: a session bus of its own (dbus-daemon with a private
// configuration, listening in a temporary folder) running the source registry and the
// address-book factory, with HOME, the XDG folders and an in-memory settings backend in that
// folder, so that the user's own bus and address books are never touched. The services are
// waited for by their names on the bus, with a generous guard against a hang only. Where a
// program is missing or a service does not come up, start() says why, for the test to skip.
class EdsSession
{
public:
    static inline const QString SourcesName = QStringLiteral("org.gnome.evolution.dataserver.Sources5");
    static inline const QString AddressBookName = QStringLiteral("org.gnome.evolution.dataserver.AddressBook10");

    // contactsProgram: the fixture that adds vCards to the default address book.
    explicit EdsSession(const QString &contactsProgram);
    ~EdsSession();
    EdsSession(const EdsSession &) = delete;
    EdsSession &operator=(const EdsSession &) = delete;

    bool start();
    QString why() const { return why_; }
    QString busAddress() const { return address_; }

    // Points this process's session bus, HOME and XDG folders at the session, so that the
    // programs it starts use them; the destructor puts the old values back.
    void exportEnvironment();
    // Adds the vCards to the default address book; false (with why()) when that fails.
    bool addContacts(const QByteArray &vcards);

private:
    bool startService(const QString &program, const QStringList &arguments);
    bool waitForName(const QString &name);
    void stop(QProcess *process);

    QString contactsProgram_;
    QTemporaryDir dir_;
    QString home_;
    QString address_;
    QString why_;
    QProcessEnvironment environment_;
    std::unique_ptr<QProcess> bus_;
    std::vector<std::unique_ptr<QProcess>> services_;
    QHash<QByteArray, QByteArray> saved_;
    QString connectionName_;
};
