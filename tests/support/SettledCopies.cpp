#include "support/SettledCopies.h"

#include "library/downloads/DownloadManager2.h"

#include <QTest>
#include <QThreadPool>

namespace SettledCopies {

bool wait()
{
    // Each round lets what the last one finished start its next steps.
    for (int i = 0; i < 4; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        if (!QTest::qWaitFor([] { return DownloadManager2::sharedInstance()->liveTaskCount() == 0; }, 60000))
            return false;
        QTest::qWait(25);
    }
    return true;
}

} // namespace SettledCopies
