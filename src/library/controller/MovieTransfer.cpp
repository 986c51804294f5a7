/*
 * Moves the local movie folder's entries between the two editions through a folder shared by the
 * application group, and tells the user how each step went. Sending runs from sendMovies, through
 * a confirmation alert, to moveMoviesToTransferFolder, which claims the transfer folder, pauses
 * running copies, moves the entries and then opens the paid edition. Receiving is the reverse path
 * in receiveMovies. The marker file and the transfer folder are state kept on disk and shared by
 * both editions, so each step rechecks them rather than relying on anything held in memory. Moves
 * go through POSIX calls so that an entry already at the destination is never overwritten.
 */
#include "library/controller/MovieTransfer.h"

#include "foundation/NSFileManagerQS.h"
#include "foundation/QSBlockActionSheet.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSOpenUriManager.h"
#include "library/movies/Movie.h"
#include "library/controller/MovieController.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

QS_DEFINE_LOGGING(MovieTransfer, 7)

namespace {

// These are free functions with no QObject, so they translate against the fixed "MovieTransfer"
// context.
QString tr(const char *text)
{
    return QCoreApplication::translate("MovieTransfer", text);
}

QString errnoText(int error)
{
    return qt_error_string(error);
}

// Puts the short description and the system's error text on separate lines of one alert.
void showDoh(const QString &what, const QString &error)
{
    QSBlockAlertView::alertWithTitle(tr("Doh!"), qsFormat("%@\n%@", what, error), tr("Ok"))->show();
}

// The entry names of a folder, sorted; false with the system's error text when it cannot be read.
bool listFolder(const QString &path, QStringList *names, QString *error)
{
    // The path is encoded with the file-name codec, so names outside ASCII reach the system in the
    // form it expects.
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir) {
        *error = errnoText(errno);
        return false;
    }
    // Entries are taken in whatever order the system returns them. The "." and ".." entries are
    // dropped so that callers never move the folder itself or its parent.
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names->append(name);
    }
    ::closedir(dir);
    // Sorting fixes the order of moves and of any error alerts. For example, "b.mp4" and "a.mp4"
    // are handled as "a.mp4" first.
    names->sort();
    return true;
}

// Moves a file or folder; never replaces whatever is at the destination.
bool moveItem(const QString &from, const QString &to, QString *error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray destination = QFile::encodeName(to);
    // With RENAME_NOREPLACE the rename fails with EEXIST when the destination exists, so a
    // same-named entry there is kept.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, destination.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL) {
        *error = errnoText(errno);
        return false;
    }
    // A file system without the no-replace flag: check first.
    struct stat existing;
    // lstat is used so that a symbolic link at the destination counts as taken, even when it
    // points nowhere.
    if (::lstat(destination.constData(), &existing) == 0) {
        *error = errnoText(EEXIST);
        return false;
    }
    if (::rename(source.constData(), destination.constData()) == 0)
        return true;
    *error = errnoText(errno);
    return false;
}

bool isInbox(const QString &name)
{
    // The match ignores case, so "Inbox", "inbox" and "INBOX" are all skipped by both the sending
    // and the receiving loops.
    return name.toLower() == QLatin1String("inbox");
}

void showAlreadySent()
{
    // Tapping Ok opens the paid edition, which is where the waiting transfer folder gets emptied.
    QSBlockAlertView::alertWithTitle(QStringLiteral("Some movies have already been sent."),
                                     QStringLiteral("Reelcast will now launch the paid version of the app to handle these"),
                                     tr("Ok"), [] { MovieTransfer::sharedInstance().launchPaidVersion(); })
        ->show();
}

} // namespace

MovieTransfer &MovieTransfer::sharedInstance()
{
    // A function-local static is built on the first call and then shared by every later caller.
    static MovieTransfer transfer;
    return transfer;
}

QUrl MovieTransfer::paidTransferAddress()
{
    return QUrl(PaidScheme + QStringLiteral("://transfer"));
}

QUrl MovieTransfer::freeTransferAddress()
{
    return QUrl(FreeScheme + QStringLiteral("://transfer"));
}

bool MovieTransfer::handleOpenURL(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != PaidScheme && scheme != FreeScheme)
        return false;
    sharedInstance().sendMovies();
    return true;
}

bool MovieTransfer::shouldShowTransferOptionInFreeVersion()
{
    MovieTransfer &transfer = sharedInstance();
    // Both conditions must hold: something to send, and a paid edition able to receive it.
    return transfer.hasSendableMovies() && transfer.paidVersionIsInstalled();
}

void MovieTransfer::showLaunchMessageFromView(QWidget *view)
{
    // The QPointer clears itself if the widget is destroyed before the answer arrives. hadView
    // separates "no view given" from "a view that has since gone".
    QPointer<QWidget> shownIn(view);
    const bool hadView = view != nullptr;
    QSOpenUriManager::canOpenURLLater(paidTransferAddress(), [shownIn, hadView](bool paidInstalled) {
        // A null view still gets the sheet (shown with a null parent); a view that was given but
        // has since been destroyed gets nothing.
        if (!paidInstalled || (hadView && !shownIn))
            return;
        MovieTransfer &transfer = sharedInstance();
        const auto sheet = QSBlockActionSheet::sheetWithTitle(
            QStringLiteral("Thank you for buying the paid version."), tr("Cancel"));
        sheet->addButtonWithTitle(tr("Open the full version now"), [] { sharedInstance().launchPaidVersion(); });
        // The paid edition is installed: the transfer is offered when there is something to send.
        if (transfer.hasSendableMovies())
            sheet->addButtonWithTitle(tr("Transfer movies to the full version"), [] { sharedInstance().sendMovies(); });
        sheet->showInView(shownIn);
    });
}

QString MovieTransfer::sharedDirectory() const
{
    // The path is returned even when the folder cannot be created. Callers then fail later, at
    // their own file operations.
    const QString path = Paths::groupDir(GroupId);
    if (!Paths::ensureDir(path))
        QSLogError("cannot create the group folder %@", path);
    return path;
}

QString MovieTransfer::transferrablePath() const
{
    return QDir(sharedDirectory()).filePath(MarkerFileName);
}

QString MovieTransfer::transferredMovies() const
{
    return QDir(sharedDirectory()).filePath(TransferFolderName);
}

QString MovieTransfer::documentsDirectory() const
{
    return MovieController::localMovieFolder();
}

void MovieTransfer::setHasSendableMovies(bool hasMovies)
{
    const QString marker = transferrablePath();
    // Only the file's existence is the signal; the "yes" contents are never read back.
    if (hasMovies) {
        if (!NSFileManagerQS::saveString(QStringLiteral("yes"), marker, true))
            QSLogError("cannot write the transfer marker");
    } else if (QFileInfo::exists(marker) && !QFile::remove(marker)) {
        QSLogError("cannot remove the transfer marker");
    }
}

bool MovieTransfer::hasSendableMovies() const
{
    return QFileInfo::exists(transferrablePath());
}

void MovieTransfer::sendMovies()
{
    // An existing transfer folder means the receiving side has not emptied it yet. A second send
    // would mix two libraries, so the user is only offered the paid edition.
    if (QFileInfo::exists(transferredMovies())) {
        showAlreadySent();
        return;
    }
    // Sending empties this edition's library: never without the user's word, whoever asked.
    const auto confirm = QSBlockAlertView::alertWithTitle(
        QStringLiteral("Move your movies to the full version?"),
        QStringLiteral("Every movie on this device will be moved to the full version of Reelcast and will no "
                       "longer be available here."),
        tr("Cancel"));
    // The actual move happens only after the button tap, inside moveMoviesToTransferFolder.
    confirm->addButtonWithTitle(QStringLiteral("Move movies"), [] { sharedInstance().moveMoviesToTransferFolder(); });
    confirm->show();
}

void MovieTransfer::moveMoviesToTransferFolder()
{
    const QString transfer = transferredMovies();
    // The confirmation is asynchronous, so the folder may have appeared between the alert and the
    // tap. The check is repeated here for that reason.
    if (QFileInfo::exists(transfer)) {
        showAlreadySent();
        return;
    }
    // mkdir also fails with EEXIST if the folder was made in the meantime, so creating it is the
    // real claim on the transfer.
    if (::mkdir(QFile::encodeName(transfer).constData(), 0777) != 0) {
        const QString error = errnoText(errno);
        QSLogError("cannot create the transfer folder: %@", error);
        showDoh(QStringLiteral("There was an error creating the transfer folder"), error);
        return;
    }
    // Copies are paused before their folders are moved, not after.
    pauseCopiesInProgress();

    QStringList names;
    QString error;
    const QDir documents(documentsDirectory());
    // A folder that cannot be listed leaves the name list empty. The paid edition still opens,
    // with an empty transfer folder.
    if (!listFolder(documents.path(), &names, &error)) {
        QSLogError("cannot list the local movies: %@", error);
        names.clear();
    }
    const QDir destination(transfer);
    for (const QString &name : std::as_const(names)) {
        if (isInbox(name))
            continue;
        QString moveError;
        // An entry that fails to move stays in the local folder and gets its own alert. The loop
        // goes on with the remaining names.
        if (!moveItem(documents.filePath(name), destination.filePath(name), &moveError)) {
            QSLogError("cannot move %@ to the shared folder: %@", name, moveError);
            showDoh(QStringLiteral("There was an error copying to the shared folder!"), moveError);
        }
    }
    // The paid edition is opened even if some moves failed; whatever did arrive waits there for
    // receiveMovies.
    launchPaidVersion();
}

void MovieTransfer::pauseCopiesInProgress()
{
    // A copy keeps writing into its folder until paused; its folder is about to move.
    for (const auto &movie : MovieController::sharedInstance().localMovies()) {
        // showsProgress is taken as the sign that a copy is still running and writing into its
        // folder.
        if (movie->showsProgress()) {
            QSLogInfo("pausing %@ before the transfer", movie->title());
            movie->pauseDownload();
        }
    }
}

void MovieTransfer::receiveMovies()
{
    const QString transfer = transferredMovies();
    // A missing path, or a plain file at that path, means there is nothing to receive.
    if (!QFileInfo(transfer).isDir())
        return;
    QStringList names;
    QString error;
    if (!listFolder(transfer, &names, &error)) {
        QSLogError("cannot list the transfer folder: %@", error);
        showDoh(QStringLiteral("There was an error copying movies from the shared folder!"), error);
        return;
    }
    const QDir source(transfer);
    const QString documents = documentsDirectory();
    Paths::ensureDir(documents);
    QStringList failed;
    for (const QString &name : std::as_const(names)) {
        if (isInbox(name))
            continue;
        // If a local entry already uses the name, a unique variant is picked instead, so received
        // movies never collide with ones already present.
        const QString target = NSFileManagerQS::uniquePathFromBasePath(QDir(documents).filePath(name));
        QString moveError;
        if (!moveItem(source.filePath(name), target, &moveError)) {
            QSLogError("cannot move %@ from the shared folder: %@", name, moveError);
            showDoh(QStringLiteral("There was an error copying from the shared folder!"), moveError);
            failed << name;
        }
    }
    // A failed entry is still in the transfer folder, so the folder is kept. A later receiveMovies
    // retries only those entries, and sendMovies keeps refusing until the folder is gone.
    if (!failed.isEmpty()) {
        // The folder keeps what is left for a later attempt; the user learns what that is.
        QSBlockAlertView::alertWithTitle(
            tr("Doh!"),
            qsFormat("%@\n%@", QStringLiteral("These movies were not transferred and wait in the shared folder:"),
                     failed.join(QLatin1Char('\n'))),
            tr("Ok"))
            ->show();
        return;
    }
    std::error_code removal;
    // The error_code overload reports failure in removal and does not throw.
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(transfer).toStdString()), removal);
    if (removal) {
        const QString removalError = QString::fromStdString(removal.message());
        QSLogError("cannot remove the transfer folder: %@", removalError);
        showDoh(QStringLiteral("There was an error removing the shared folder!"), removalError);
    }
    // Every entry has moved by this point, so success is reported even if the empty folder could
    // not be removed.
    QSBlockAlertView::alertWithTitle(tr("Success!"), tr("Your movies have been transferred"), tr("Ok"))->show();
}

bool MovieTransfer::paidVersionIsInstalled() const
{
    // The check only asks whether some application handles the paid scheme.
    return QSOpenUriManager::canOpenURL(paidTransferAddress());
}

bool MovieTransfer::freeVersionIsInstalled() const
{
    return QSOpenUriManager::canOpenURL(freeTransferAddress());
}

void MovieTransfer::launchPaidVersion()
{
    launchVersion(paidTransferAddress(), paidVersionIsInstalled(),
                  QStringLiteral("Unable to launch the paid version. Please make sure you have the latest version installed"));
}

void MovieTransfer::launchFreeVersion()
{
    launchVersion(freeTransferAddress(), freeVersionIsInstalled(),
                  QStringLiteral("Unable to launch the free version. Please make sure you have the latest version installed"));
}

void MovieTransfer::launchVersion(const QUrl &address, bool installed, const QString &unableMessage)
{
    if (installed) {
        // The installed check is done by the caller. A failed open is only logged, and no alert is
        // shown.
        if (!QSOpenUriManager::openURL(address, QSOpenUriManager::HandOff::EditionConfirmed))
            QSLogError("the desktop did not open %@", address);
        return;
    }
    // The message text is chosen by the caller, so the same alert serves both editions.
    QSBlockAlertView::alertWithTitle(tr("Doh!"), unableMessage, tr("Ok"))->show();
}
