#include "platform/ProcessTeardown.h"
#include "support/SelfAsChild.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdio>

// The list of process-wide objects taken down before the program ends: newest first, each once,
// and by the application object itself when it goes, before main returns.
namespace {
const char *ChildArgument = "--print-take-downs";

QStringList &taken()
{
    static QStringList names;
    return names;
}

void takeDownFirst()
{
    taken() << QStringLiteral("first");
}

void takeDownSecond()
{
    taken() << QStringLiteral("second");
}

void takeDownLate()
{
    taken() << QStringLiteral("late");
}

// Makes another object while it is being taken down, as a destructor that asks for a singleton.
void takeDownMakingAnother()
{
    taken() << QStringLiteral("making");
    ProcessTeardown::add(&takeDownLate);
}

// The child: one take-down, then the application object goes and main goes on.
int printTakeDowns(int argc, char **argv)
{
    {
        QCoreApplication app(argc, argv);
        ProcessTeardown::add([] { std::puts("taken down"); });
        std::puts("application going");
    }
    std::puts("application gone");
    std::fflush(stdout);
    return ProcessTeardown::pending();
}
} // namespace

class TestProcessTeardown : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void newestFirstEachOnce();
    void madeAgainCountsAsNew();
    void addedWhileRunningRunsToo();
    void runsWhenTheApplicationGoes();
};

void TestProcessTeardown::init()
{
    ProcessTeardown::run();
    taken().clear();
}

void TestProcessTeardown::newestFirstEachOnce()
{
    ProcessTeardown::add(&takeDownFirst);
    ProcessTeardown::add(&takeDownSecond);
    QCOMPARE(ProcessTeardown::pending(), 2);
    ProcessTeardown::run();
    QCOMPARE(taken(), (QStringList{"second", "first"}));
    QCOMPARE(ProcessTeardown::pending(), 0);
    ProcessTeardown::run();
    QCOMPARE(taken().size(), 2);
}

void TestProcessTeardown::madeAgainCountsAsNew()
{
    // The first is reset and made again after the second: it is the newer one now.
    ProcessTeardown::add(&takeDownFirst);
    ProcessTeardown::add(&takeDownSecond);
    ProcessTeardown::add(&takeDownFirst);
    QCOMPARE(ProcessTeardown::pending(), 2);
    ProcessTeardown::run();
    QCOMPARE(taken(), (QStringList{"first", "second"}));
}

void TestProcessTeardown::addedWhileRunningRunsToo()
{
    ProcessTeardown::add(&takeDownFirst);
    ProcessTeardown::add(&takeDownMakingAnother);
    ProcessTeardown::run();
    QCOMPARE(taken(), (QStringList{"making", "late", "first"}));
    QCOMPARE(ProcessTeardown::pending(), 0);
}

void TestProcessTeardown::runsWhenTheApplicationGoes()
{
    const SelfAsChild::Run child = SelfAsChild::run({QString::fromLatin1(ChildArgument)});
    QVERIFY2(child.failure.isEmpty(), qPrintable(child.failure));
    QCOMPARE(child.lines, (QStringList{"application going", "taken down", "application gone"}));
}

int main(int argc, char *argv[])
{
    return SelfAsChild::main<TestProcessTeardown>(argc, argv, ChildArgument, printTakeDowns);
}

#include "tst_ProcessTeardown.moc"
