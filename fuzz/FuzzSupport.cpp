/*
 * Makes one offscreen Qt application and a temporary data root for every input in the process, and
 * gives targets helpers that abort when their own setup fails. initialize must run first; until
 * then dataRoot is empty, so freshFolder would build a path at the filesystem root. The root is
 * not removed with its QTemporaryDir object, which is never deleted, but by an exit handler. The
 * application is leaked so other exit handlers can still use Qt.
 */
#include "FuzzSupport.h"

#include "platform/ProcessTeardown.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {
namespace {

// Null until the first initialize; never deleted afterwards.
QTemporaryDir *temporaryRoot = nullptr;

void removeRoot()
{
    // The application stays (other exit handlers may still use Qt); only the folder goes.
    if (temporaryRoot)
        QDir(temporaryRoot->path()).removeRecursively();
}

} // namespace

void initialize()
{
    static bool initialized = false;
    if (initialized) {
        // Every input starts as the first did: the singletons the last one made (the library's
        // controller with its watcher, a download manager) are taken down first, so an input that
        // fails here fails alone too.
        ProcessTeardown::run();
        return;
    }
    initialized = true;
    // Set before the QApplication is made, since the platform plugin is chosen when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LANG", "C");
    temporaryRoot = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/reelcast-fuzz-XXXXXX"));
    if (!temporaryRoot->isValid()) {
        std::fprintf(stderr, "fuzz: no temporary folder\n");
        std::abort();
    }
    // Removal is left to removeRoot at exit, not to the QTemporaryDir.
    temporaryRoot->setAutoRemove(false);
    std::atexit(removeRoot);
    qputenv("REELCAST_DATA_DIR", QFile::encodeName(temporaryRoot->path()));
    qputenv("REELCAST_CLOUD_DIR", QFile::encodeName(temporaryRoot->path() + QStringLiteral("/Cloud")));
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "reelcast-fuzz";
    static char *argv[] = {name, nullptr};
    // Never deleted: the targets' objects live until the process ends.
    new QApplication(argc, argv);
}

QString dataRoot()
{
    return temporaryRoot ? temporaryRoot->path() : QString();
}

QString freshFolder(const QString &name)
{
    const QString path = dataRoot() + u'/' + name;
    QDir folder(path);
    if (folder.exists())
        folder.removeRecursively();
    if (!QDir().mkpath(path)) {
        std::fprintf(stderr, "fuzz: cannot make %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

bool helperReply(const QByteArray &body, QVariant *reply)
{
    *reply = QVariant();
    // Both count as success with a null reply, as when a helper answers with no content.
    if (body.isEmpty() || body == " ")
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // On a parse error the reply stays null and the call reports failure.
    if (error.error != QJsonParseError::NoError)
        return false;
    *reply = document.toVariant();
    return true;
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    // Deferred deletes are asked for by type, because the plain call above leaves them queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The file is truncated first, so a shorter input leaves no old tail behind, and a short write
    // counts as failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

void makeLink(const QString &target, const QString &name)
{
    // This also fails when name already exists, so callers must give a free name.
    if (!QFile::link(target, name)) {
        std::fprintf(stderr, "fuzz: cannot link %s\n", qPrintable(name));
        std::abort();
    }
}

void fail(const char *file, int line, const char *condition, const QString &detail)
{
    std::fprintf(stderr, "fuzz: %s:%d: expectation failed: %s\n  %s\n", file, line, condition,
                 qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

} // namespace FuzzSupport
