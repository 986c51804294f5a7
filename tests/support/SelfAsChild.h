#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cstring>

// What only shows as a whole process ends (a take-down at exit, a stop handed over late) is tested
// by running the test program again as a child, told by its first argument to play that part and
// print what it saw; the test compares those lines.
namespace SelfAsChild {

struct Run
{
    QStringList lines; // its standard output, line by line
    QString failure; // empty when it ran to a normal end with 0 and no sanitizer report
};

// Runs this program with the arguments to its end (killed after two minutes: a guard against a
// hang only). A failure names what went wrong, with what the child wrote on its error output.
Run run(const QStringList &arguments);

// The test program's main: the child's part when the first argument is `argument`, else the tests.
template <class Test>
int main(int argc, char *argv[], const char *argument, int (*child)(int, char **))
{
    if (argc >= 2 && std::strcmp(argv[1], argument) == 0)
        return child(argc, argv);
    QCoreApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace SelfAsChild
