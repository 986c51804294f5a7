#include "support/SettledCopies.h"

#include "library/downloads/DownloadManager2.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QThreadPool>

namespace SettledCopies {

namespace {

// Counts the closures posted to the main thread (runOnMain) as they are delivered.
class MainThreadPosts final : public QObject
{
public:
    MainThreadPosts() { QCoreApplication::instance()->installEventFilter(this); }
    quint64 delivered() const { return delivered_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall)
            ++delivered_;
        return false;
    }

private:
    quint64 delivered_ = 0;
};

} // namespace

bool quiet(int heldTransfers)
{
    DownloadManager2 &manager = *DownloadManager2::sharedInstance();
    // The manager forgets a transfer only after its copy has been told, and a copy starts its
    // next update before that returns; counting the table waits for every request asked before.
    // So a pool seen idle, then a table of held transfers alone, twice over, leaves nothing that
    // could still ask or report, but what it posted to this thread.
    const auto once = [&manager, heldTransfers] {
        return QThreadPool::globalInstance()->activeThreadCount() == 0 && manager.liveTaskCount() == heldTransfers;
    };
    return once() && once();
}

bool wait(int heldTransfers)
{
    MainThreadPosts posts;
    return QTest::qWaitFor(
        [&] {
            QCoreApplication::sendPostedEvents();
            const quint64 before = posts.delivered();
            const bool stillNow = quiet(heldTransfers);
            QCoreApplication::sendPostedEvents();
            return stillNow && posts.delivered() == before;
        },
        60000);
}

} // namespace SettledCopies
