/*
 * Chooses the notification service: the one passed to install(), or else a built-in one that only
 * logs the alert text.
 */
#include "library/downloads/LocalNotificationService.h"

#include "platform/Logger.h"

#include <atomic>

// The stand-in until the application installs its service.
class LoggingNotificationService final : public LocalNotificationService
{
    QS_DECLARE_LOGGING
public:
    void presentLocalNotificationNow(const QString &alertBody, const QVariantMap &userInfo) override
    {
        Q_UNUSED(userInfo);
        QSLogInfo("local notification: %@", alertBody);
    }
};

QS_DEFINE_LOGGING(LoggingNotificationService, 7)

namespace {

std::atomic<LocalNotificationService *> installedService{nullptr};

} // namespace

LocalNotificationService &LocalNotificationService::current()
{
    // The fallback is a function-local static built on first use, so current() always has a
    // service to return.
    static LoggingNotificationService fallback;
    LocalNotificationService *service = installedService.load();
    return service ? *service : fallback;
}

void LocalNotificationService::install(LocalNotificationService *service)
{
    installedService.store(service);
}
