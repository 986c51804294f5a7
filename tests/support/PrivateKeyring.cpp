// Before Qt's headers, whose "signals" GLib's headers use as a name.
#include <libsecret/secret.h>

#include "support/PrivateKeyring.h"

#include "platform/SecretLibrary.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <csignal>

namespace {
const QString ServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString ServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString LoginCollection = QStringLiteral("/org/freedesktop/secrets/collection/login");
const QByteArray KeyringPassword = "keyring password";
// A guard against a hang only: a busy machine may take its time.
constexpr int StartGuardMs = 90000;

// The Secret Service's secret: a session, its parameters, the value and its content type.
struct Secret
{
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

QDBusArgument &operator<<(QDBusArgument &argument, const Secret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, Secret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

using Attributes = QMap<QString, QString>;

// Whether libsecret's view of the Secret Service, the one every libsecret call of this process
// shares, has read the properties of the keyring now on the bus. Until it has, a signal of the
// keyring (locking its collection changes it) finds no properties there, and libsecret 0.20 raises
// a critical over it.
// (libsecret and GIO are the program's to load, when first asked: SecretLibrary.)
bool libsecretHasTakenItIn()
{
    LazyLibrary &library = SecretLibrary::library();
    static const auto getService =
        library.function<SecretService *(*)(SecretServiceFlags, GCancellable *, GError **)>("secret_service_get_sync");
    static const auto cachedProperty =
        library.function<GVariant *(*)(GDBusProxy *, const gchar *)>("g_dbus_proxy_get_cached_property");
    static const auto release = library.function<void (*)(gpointer)>("g_object_unref");
    if (!getService || !cachedProperty || !release)
        return false;
    GError *error = nullptr;
    SecretService *service = getService(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) {
        g_clear_error(&error);
        return false;
    }
    GVariant *collections = cachedProperty(reinterpret_cast<GDBusProxy *>(service), "Collections");
    const bool taken = collections != nullptr;
    if (collections)
        g_variant_unref(collections);
    release(service);
    return taken;
}

// The activation that never completes leaves its pid here, for the take-down.
QString activatedPidFile(const PrivateSessionBus &bus)
{
    return bus.serviceFolder() + QStringLiteral("/activated.pid");
}
} // namespace

Q_DECLARE_METATYPE(Secret)

PrivateKeyring::PrivateKeyring(Kind kind)
    : kind_(kind)
{
    qDBusRegisterMetaType<Secret>();
    qDBusRegisterMetaType<Attributes>();
}

PrivateKeyring::~PrivateKeyring()
{
    QFile pidFile(activatedPidFile(bus_));
    if (pidFile.open(QIODevice::ReadOnly)) {
        const pid_t pid = pid_t(pidFile.readAll().trimmed().toLong());
        if (pid > 0)
            ::kill(pid, SIGTERM);
    }
}

bool PrivateKeyring::start()
{
    if (kind_ == Kind::ActivationHangs) {
        // Started by the bus when a caller asks for the Secret Service; it never takes the name.
        QFile service(bus_.serviceFolder() + QStringLiteral("/org.freedesktop.secrets.service"));
        if (!service.open(QIODevice::WriteOnly)) {
            why_ = QStringLiteral("cannot write the service file");
            return false;
        }
        service.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=/bin/sh -c \"echo $$ > '%2'; exec sleep 600\"\n")
                          .arg(SecretsName, activatedPidFile(bus_))
                          .toUtf8());
        service.close();
        return bus_.start();
    }
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()) {
        why_ = QStringLiteral("gnome-keyring-daemon is not installed (scripts/install-deps installs it)");
        return false;
    }
    return bus_.start() && startDaemon();
}

bool PrivateKeyring::startDaemon()
{
    // The first start makes the login keyring with this password; later ones unlock it with it.
    QProcess *daemon = bus_.startService(QStringLiteral("gnome-keyring-daemon"),
                                         {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                          QStringLiteral("--components=secrets")},
                                         KeyringPassword);
    return daemon && bus_.waitForName(SecretsName, daemon);
}

bool PrivateKeyring::call(const QString &path, const QString &interface, const QString &method,
                          const QVariantList &arguments, QList<QVariant> *reply)
{
    QDBusMessage message = QDBusMessage::createMethodCall(SecretsName, path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage answer = bus_.connection().call(message, QDBus::Block, 30000);
    if (answer.type() != QDBusMessage::ReplyMessage) {
        why_ = QStringLiteral("%1 failed: %2").arg(method, answer.errorMessage());
        return false;
    }
    if (reply)
        *reply = answer.arguments();
    return true;
}

bool PrivateKeyring::store(const QString &label, const QMap<QString, QString> &attributes, const QByteArray &secret)
{
    QList<QVariant> opened;
    if (!call(ServicePath, ServiceInterface, QStringLiteral("OpenSession"),
              {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))}, &opened))
        return false;
    const QVariantMap properties{
        {QStringLiteral("org.freedesktop.Secret.Item.Label"), label},
        {QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributes)}};
    const Secret value{opened.value(1).value<QDBusObjectPath>(), QByteArray(), secret,
                       QStringLiteral("application/octet-stream")};
    return call(QStringLiteral("/org/freedesktop/secrets/aliases/default"), QStringLiteral("org.freedesktop.Secret.Collection"),
                QStringLiteral("CreateItem"), {properties, QVariant::fromValue(value), true});
}

bool PrivateKeyring::lock()
{
    if (kind_ != Kind::Locked) {
        why_ = QStringLiteral("no keyring runs on this bus");
        return false;
    }
    QDBusConnectionInterface *bus = bus_.connection().interface();
    // gnome-keyring may end itself when a caller dismisses its unlock prompt: it is started again,
    // once the bus has seen the old one go.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0)
            static_cast<void>(QTest::qWaitFor([bus] { return !bus->isServiceRegistered(SecretsName).value(); }, 20000));
        if (!bus->isServiceRegistered(SecretsName).value()) {
            if (!startDaemon())
                return false;
            if (!QTest::qWaitFor(&libsecretHasTakenItIn, StartGuardMs)) {
                why_ = QStringLiteral("libsecret did not take in the keyring started again within %1 s")
                           .arg(StartGuardMs / 1000);
                return false;
            }
        }
        QList<QVariant> locked;
        if (!call(ServicePath, ServiceInterface, QStringLiteral("Lock"),
                  {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(LoginCollection)})}, &locked))
            continue;
        // gnome-keyring locks without asking: the collection comes back as locked, no prompt.
        const auto paths = qdbus_cast<QList<QDBusObjectPath>>(locked.value(0));
        if (paths.size() == 1 && paths.constFirst().path() == LoginCollection)
            return true;
        why_ = QStringLiteral("the login keyring was not locked");
        return false;
    }
    return false;
}

bool PrivateKeyring::activationAsked() const
{
    return QFile::exists(activatedPidFile(bus_));
}
