/*
 * Starts the locked private keyring, then the sample helper; when either one fails, why_ is set to
 * the reason and false is returned.
 */
#include "support/LockedKeyringDesktop.h"

#include "support/MainRoad.h"

#include <QDir>

bool LockedKeyringDesktop::startKeyring()
{
    if (!keyring_.start() || !keyring_.lock()) {
        why_ = keyring_.why();
        return false;
    }
    // Before anything here reaches for the session bus.
    keyring_.bus().exportEnvironment();
    return true;
}

bool LockedKeyringDesktop::startHelper(const QString &password, const QStringList &computers)
{
    SampleHelper::Options options;
    options.password = password;
    options.rootFolder = folder_.path();
    options.jobsFolder = QDir(folder_.path()).filePath(QStringLiteral("jobs"));
    helper_ = std::make_unique<SampleHelper>(options);
    if (!helper_->start()) {
        why_ = QStringLiteral("the sample helper did not start");
        return false;
    }
    // Every name is saved for the same loopback address and port, so the helper is listed under
    // each computer's name.
    for (const QString &computer : computers)
        MainRoad::saveHelperByAddress(QStringLiteral("127.0.0.1:%1").arg(helper_->port()), computer);
    return true;
}
