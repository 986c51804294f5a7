#include "screens/AppController.h"

#include "foundation/QSCloudDefaults.h"
#include "platform/SettingsStore.h"
#include "player/overlay/GesturesViewController.h"

void AppController::initialize()
{
    // The standard defaults go in one registration.
    SettingsStore::standard().registerDefaults({
        {QStringLiteral("QSAspectRatio"), qint64(1)},
        {QStringLiteral("QSSimpleSettingsChoice"), qint64(1)},
        {QStringLiteral("QSForceLocalFolderMovieToUseVLC"), true},
        {QStringLiteral("QSEnableTvOut"), false},
    });

    // The synced defaults, one by one in this order.
    QSCloudDefaults::addDefault(true, QStringLiteral("QSSavePasswords"));
    QSCloudDefaults::addDefault(true, QStringLiteral("QSShowRecents"));
    QSCloudDefaults::addDefault(QStringLiteral("AVLayerVideoGravityResizeAspect"), QStringLiteral("QSAVAspectRatio"));
    QSCloudDefaults::addDefault(true, QStringLiteral("QSPauseOnClose"));
    QSCloudDefaults::addDefault(QStringLiteral("DEFAULT"), QStringLiteral("QSVLCAspectRatio"));

    if (!QSCloudDefaults::objectForKey(QString::fromLatin1(GesturesViewController::kGestureActionsKey)).isValid())
        GesturesViewController::resetGestures();
}
