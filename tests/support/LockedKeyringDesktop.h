#pragma once

#include "fixtures/SampleHelper.h"
#include "support/PrivateKeyring.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A person's desktop as the keyring tests meet it: a private gnome-keyring whose login keyring is
// locked (PrivateKeyring), standing as this process's session bus and folders, and the sample
// helper on loopback, saved by its address under each computer's name (in the current data root)
// and answering to one password.
class LockedKeyringDesktop
{
public:
    // The locked keyring, exported; false with why() when it cannot start (the test skips).
    bool startKeyring();
    // The helper, saved under the names; false with why() when it does not start.
    bool startHelper(const QString &password, const QStringList &computers);
    QString why() const { return why_; }

    PrivateKeyring &keyring() { return keyring_; }
    SampleHelper &helper() { return *helper_; }

private:
    PrivateKeyring keyring_;
    QTemporaryDir folder_;
    std::unique_ptr<SampleHelper> helper_;
    QString why_;
};
