#include "support/XDriver.h"

#include "support/PictureCheck.h"
#include "support/ScreenshotWriter.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace XDriver {

bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool pointAt(QWidget *widget, QPoint at)
{
    if (!widget)
        return false;
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    const QPoint global = widget->mapToGlobal(at);
    // "--sync" waits for the pointer to move: to where it already is, it would wait for ever.
    const bool moved = QCursor::pos(widget->screen()) == global
        || xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                    QString::number(global.y())});
    QTest::qWait(50);
    return moved;
}

bool clickAt(QWidget *widget, QPoint at, int clicks)
{
    if (!widget)
        return false;
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    const QPoint global = widget->mapToGlobal(at);
    // One run moves and clicks, so nothing the move sets off comes between them.
    const bool clicked = xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                                  QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
                                  QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    QTest::qWait(50);
    return clicked;
}

namespace {
// Counts the key releases the application's windows get.
class Releases final : public QObject
{
public:
    Releases() { QCoreApplication::instance()->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease && watched->isWindowType() && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            ++count;
        return false;
    }
};
} // namespace

bool key(const QString &keyName)
{
    // The X server hands the keys on in its own time: the press is done once the application has
    // had every key of it back up, so that a wait for what the key does is not met by something else.
    // A key that never came back up is a failed press: what the test waits for next would wait on
    // a key that is still down, or on nothing at all.
    Releases releases;
    if (!xdotool({QStringLiteral("key"), keyName})) {
        qWarning("XDriver: xdotool could not press the key %s", qPrintable(keyName));
        return false;
    }
    const int keys = int(keyName.count(QLatin1Char('+'))) + 1;
    // A key whose press starts a movie waits for that start before its release is read: over 5 s on
    // two busy cores with the sanitizers on.
    constexpr int ReleaseLimitMs = 30000;
    if (!QTest::qWaitFor([&releases, keys] { return releases.count >= keys; }, ReleaseLimitMs)) {
        qWarning("XDriver: the application got %d of the %d key releases of %s within %d s: the key press failed",
                 releases.count, keys, qPrintable(keyName), ReleaseLimitMs / 1000);
        return false;
    }
    QTest::qWait(50);
    return true;
}

bool type(const QString &text)
{
    const bool typed = xdotool({QStringLiteral("type"), text});
    QTest::qWait(50);
    return typed;
}

QImage onScreen(QWidget *widget)
{
    return PictureCheck::shown(widget);
}

bool saveOnScreen(QWidget *widget, const QString &name)
{
    const QImage shown = onScreen(widget);
    return !shown.isNull() && shown.save(QDir(ScreenshotWriter::folder()).filePath(name + QStringLiteral(".png")));
}

} // namespace XDriver
