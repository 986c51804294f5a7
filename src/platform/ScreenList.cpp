/*
 * Keeps one shared ScreenList, made on first request, that answers with either the GUI
 * application's screens or a list a test has set. It emits screensChanged when the desktop adds or
 * removes a screen while no list is set, and when a test sets or clears its list. Without a
 * QGuiApplication every query answers empty or null and no desktop signal is connected.
 */
#include "platform/ScreenList.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <memory>

namespace {
std::unique_ptr<ScreenList> &instance()
{
    static std::unique_ptr<ScreenList> shared;
    return shared;
}

bool hasScreens()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}
} // namespace

ScreenList &ScreenList::sharedInstance()
{
    if (!instance())
        instance().reset(new ScreenList);
    return *instance();
}

void ScreenList::resetForTesting()
{
    instance().reset();
}

ScreenList::ScreenList()
{
    if (!hasScreens())
        return;
    auto *app = static_cast<QGuiApplication *>(QCoreApplication::instance());
    connect(app, &QGuiApplication::screenAdded, this, [this] {
        if (!override_)
            Q_EMIT screensChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this] {
        if (!override_)
            Q_EMIT screensChanged();
    });
}

QList<QScreen *> ScreenList::screens() const
{
    if (!hasScreens())
        return {};
    if (!override_)
        return QGuiApplication::screens();
    QList<QScreen *> listed;
    // QPointer entries turn null once their QScreen is destroyed, so a screen gone since
    // setScreens is left out of the answer.
    for (const QPointer<QScreen> &screen : *override_) {
        if (screen)
            listed.append(screen);
    }
    return listed;
}

QScreen *ScreenList::primaryScreen() const
{
    return hasScreens() ? QGuiApplication::primaryScreen() : nullptr;
}

void ScreenList::setScreens(const QList<QScreen *> &screens)
{
    QList<QPointer<QScreen>> kept;
    for (QScreen *screen : screens)
        kept.append(screen);
    override_ = kept;
    Q_EMIT screensChanged();
}

void ScreenList::useDesktopScreens()
{
    override_.reset();
    Q_EMIT screensChanged();
}
