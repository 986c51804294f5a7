/*
 * Chooses between the private test keyring and none at all: unless the environment variable is
 * exactly "1", it points the session bus at an unused socket path.
 */
#include "support/KeyringSession.h"

#include <QByteArray>
#include <QDir>

bool KeyringSession::prepare()
{
    if (qgetenv("REELCAST_KEYRING_TEST") == "1")
        return true;
    // A socket path in the temporary folder on which nothing listens.
    const QByteArray nowhere = "unix:path=" + QDir::tempPath().toLocal8Bit() + "/reelcast-no-session-bus";
    qputenv("DBUS_SESSION_BUS_ADDRESS", nowhere);
    return false;
}
