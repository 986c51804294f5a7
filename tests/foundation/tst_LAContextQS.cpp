#include "foundation/LAContextQS.h"

#include <QTest>

class TestLAContextQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noBiometricsMeansImmediateSuccess();
};

void TestLAContextQS::noBiometricsMeansImmediateSuccess()
{
    QVERIFY(!LAContextQS::supportsTouchId());
    QStringList ran;
    LAContextQS::attemptTouchAuthForReason(
        "Please authenticate to watch videos", [&] { ran << "success"; }, [&] { ran << "failure"; });
    // Before returning, on this thread, with no prompt.
    QCOMPARE(ran, QStringList{"success"});
    LAContextQS::attemptTouchAuthForReason("Please confirm your ID", {}, {});
}

QTEST_GUILESS_MAIN(TestLAContextQS)
#include "tst_LAContextQS.moc"
