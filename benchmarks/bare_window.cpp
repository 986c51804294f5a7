// The comparison program of bench_AppStartup: a bare Qt program that opens one window holding one
// list widget and writes "painted" once it has painted, as the application does.

#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

namespace {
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
            QTimer::singleShot(0, [] {
                std::fputs("painted\n", stdout);
                std::fflush(stdout);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *window_;
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *list = new QListWidget(&window);
    list->addItem(QStringLiteral("Computer"));
    window.setCentralWidget(list);
    window.resize(1024, 700);
    PaintWatcher watcher(&window);
    window.show();
    return app.exec();
}
