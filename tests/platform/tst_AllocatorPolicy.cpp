#include "platform/AllocatorPolicy.h"

#include <QProcess>
#include <QtTest>

// The policy is glibc's allocator's alone: each case runs a child that sets it as the program's
// main() does, under one allocator or another, and reads what the child says.
class TestAllocatorPolicy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void appliedOnlyWhereGlibcServesMalloc_data();
    void appliedOnlyWhereGlibcServesMalloc();
    void thisProcessIsAskedAtRunTime();
};

void TestAllocatorPolicy::appliedOnlyWhereGlibcServesMalloc_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("preload");
    QTest::addColumn<QStringList>("said");
    const QString plain = QStringLiteral(REELCAST_ALLOCATOR_CHILD_PLAIN);
    const QStringList leftAlone{"left alone"};
    // Pictures come from the heap rather than each being mapped and unmapped anew, and every
    // thread shares the main thread's heap, so that a movie's threads reuse what the last one's
    // freed.
    QTest::newRow("glibc's own") << plain << QString()
                                 << QStringList{"applied", "a picture-sized block from a heap",
                                                "a thread's block from the main thread's heap"};
    QTest::newRow("an allocator preloaded") << plain << QStringLiteral(REELCAST_BUMP_ALLOCATOR) << leftAlone;
    QTest::newRow("AddressSanitizer") << QStringLiteral(REELCAST_ALLOCATOR_CHILD_ADDRESS) << QString() << leftAlone;
    QTest::newRow("ThreadSanitizer") << QStringLiteral(REELCAST_ALLOCATOR_CHILD_THREAD) << QString() << leftAlone;
}

void TestAllocatorPolicy::appliedOnlyWhereGlibcServesMalloc()
{
    QFETCH(QString, program);
    QFETCH(QString, preload);
    QFETCH(QStringList, said);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LD_PRELOAD"));
    if (!preload.isEmpty())
        environment.insert(QStringLiteral("LD_PRELOAD"), preload);
    child.setProcessEnvironment(environment);
    child.start(program, {});
    QVERIFY2(child.waitForFinished(60000), qPrintable(child.errorString()));
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(errors));
    const QStringList lines =
        QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines, said);
}

// The tests run under AddressSanitizer: its allocator serves this process too, found as it runs.
void TestAllocatorPolicy::thisProcessIsAskedAtRunTime()
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool sanitizerAllocator = true;
#elif defined(__has_feature)
    constexpr bool sanitizerAllocator = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        || __has_feature(memory_sanitizer);
#else
    constexpr bool sanitizerAllocator = false;
#endif
    QCOMPARE(AllocatorPolicy::glibcServesMalloc(), !sanitizerAllocator);
    QCOMPARE(AllocatorPolicy::apply(), !sanitizerAllocator);
}

QTEST_GUILESS_MAIN(TestAllocatorPolicy)
#include "tst_AllocatorPolicy.moc"
