// The comparison program of bench_AppStartup: a bare Qt program that opens one window holding one
// list widget and writes "painted" once it has painted, as the application does, with the same
// phase lines where it has the same phases.

#include <QApplication>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QMainWindow>
#include <cstdio>

namespace {
void reportPhase(const char *name)
{
    std::printf("phase %s %lld\n", name, static_cast<long long>(QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs()));
    std::fflush(stdout);
}

class PaintWatcher final : public QObject
{
public:
    explicit PaintWatcher(QWidget *window)
        : window_(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == window_) {
            qApp->removeEventFilter(this);
            // Once the frame is finished, as the application reports it.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return QObject::eventFilter(watched, event);
    }

    void customEvent(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return;
        std::fputs("painted\n", stdout);
        std::fflush(stdout);
    }

private:
    QWidget *window_;
};
} // namespace

int main(int argc, char *argv[])
{
    reportPhase("main");
    QApplication app(argc, argv);
    reportPhase("qapplication");
    QMainWindow window;
    auto *list = new QListWidget(&window);
    list->addItem(QStringLiteral("Computer"));
    window.setCentralWidget(list);
    window.resize(1024, 700);
    PaintWatcher watcher(&window);
    window.show();
    reportPhase("shown");
    return app.exec();
}
