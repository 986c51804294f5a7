#include "platform/LazyLibrary.h"
#include "support/LogCapture.h"

#include <QtTest>
#include <cctype>
#include <dlfcn.h>

namespace {
// A library nothing in this program links: opened only by the calls below.
constexpr const char *Vlc = "libvlc.so.5";
constexpr const char *Missing = "libreelcast-missing.so.0";

LazyLibrary &vlc()
{
    static LazyLibrary *library = new LazyLibrary({Vlc});
    return *library;
}

LazyLibrary &missing()
{
    static LazyLibrary *library = new LazyLibrary({Missing});
    return *library;
}

bool inProcess(const char *soname)
{
    void *handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}
} // namespace

// Defined here as the program's forwarding files define the functions they hand on.
extern "C" const char *libvlc_get_version();
extern "C" const char *libvlc_get_version()
{
    return vlc().call<libvlc_get_version>("libvlc_get_version");
}

extern "C" int reelcast_missing_function(int value);
extern "C" int reelcast_missing_function(int value)
{
    return missing().call<reelcast_missing_function>("reelcast_missing_function", value);
}

// A library opened on the first call of one of its functions, the call handed to its own; a
// library or function that is not there answers a zero value and says so in the log.
class TestLazyLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensOnTheFirstCallAndCallsTheLibrarysOwn()
    {
        QVERIFY(!inProcess(Vlc));
        const QByteArray version = libvlc_get_version();
        QVERIFY(inProcess(Vlc));
        QVERIFY2(!version.isEmpty() && std::isdigit(static_cast<unsigned char>(version.front())), version.constData());
        // Found once: the same answer again.
        QCOMPARE(QByteArray(libvlc_get_version()), version);
        QCOMPARE(vlc().symbol("libvlc_get_version"), dlsym(dlopen(Vlc, RTLD_NOW | RTLD_NOLOAD), "libvlc_get_version"));
    }

    void missingFunctionIsNullAndLogged()
    {
        LogCapture log;
        QCOMPARE(vlc().symbol("libvlc_no_such_function"), nullptr);
        QVERIFY(!vlc().function<int (*)()>("libvlc_no_such_function"));
        const QStringList errors = log.errors();
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors.front().contains(QLatin1String("libvlc_no_such_function"))
                     && errors.front().contains(QLatin1String(Vlc)),
                 qPrintable(errors.front()));
    }

    void missingLibraryAnswersZeroAndIsLoggedOnce()
    {
        LogCapture log;
        QCOMPARE(reelcast_missing_function(7), 0);
        QCOMPARE(reelcast_missing_function(8), 0);
        QCOMPARE(missing().symbol("anything"), nullptr);
        const QStringList errors = log.errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.front().contains(QLatin1String("cannot load")) && errors.front().contains(QLatin1String(Missing)),
                 qPrintable(errors.front()));
    }
};

QTEST_GUILESS_MAIN(TestLazyLibrary)
#include "tst_LazyLibrary.moc"
