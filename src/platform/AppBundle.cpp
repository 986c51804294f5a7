/*
 * Serves the application's info entries from one lazily built map that tests may change and
 * rebuild; the build entry comes from REELCAST_BUILD when that is defined, else from
 * REELCAST_VERSION.
 */
#include "platform/AppBundle.h"

#include <QVariantMap>

namespace {
#ifdef REELCAST_BUILD
const char *const buildConstant = REELCAST_BUILD;
#else
const char *const buildConstant = REELCAST_VERSION;
#endif

QVariantMap builtInfo()
{
    const QString name = QStringLiteral("Reelcast");
    return {
        {QStringLiteral("CFBundleName"), name},
        {QStringLiteral("CFBundleDisplayName"), name},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral(REELCAST_VERSION)},
        {QStringLiteral("CFBundleVersion"), QString::fromUtf8(buildConstant)},
    };
}

QVariantMap &info()
{
    static QVariantMap map = builtInfo();
    return map;
}
} // namespace

QVariant AppBundle::infoValue(const QString &key)
{
    // A key not in the map gives an invalid QVariant.
    return info().value(key);
}

void AppBundle::setInfoValueForTesting(const QString &key, const QVariant &value)
{
    if (value.isValid())
        info().insert(key, value);
    else
        info().remove(key);
}

void AppBundle::resetForTesting()
{
    info() = builtInfo();
}
