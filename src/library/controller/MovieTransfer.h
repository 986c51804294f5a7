#pragma once

#include "platform/Logger.h"

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

// Moves the local movie folder's contents to the other edition of the application through the
// application group's shared folder, and takes them in on the receiving side. The marker file
// "transferrableMovies" in the group folder says whether this edition has movies to send (kept
// up to date by every rescan of the local folder); the folder "transferMovies" exists from a send
// until the receiving edition has emptied it. The editions hand over by opening each other's
// "<scheme>://transfer" address through the outgoing-URL guard.
// Sending always asks the user first, and pauses the copies in progress before their folders
// move. Main thread only, except setHasSendableMovies() and hasSendableMovies().
class MovieTransfer
{
    QS_DECLARE_LOGGING
public:
    static inline const QString GroupId = QStringLiteral("group.QuellmoorSoftware.ReelcastGroup");
    static inline const QString MarkerFileName = QStringLiteral("transferrableMovies");
    static inline const QString TransferFolderName = QStringLiteral("transferMovies");
    static inline const QString PaidScheme = QStringLiteral("reelcastpaid");
    static inline const QString FreeScheme = QStringLiteral("reelcastfree");

    static MovieTransfer &sharedInstance();

    // An address of either edition's scheme (any case) asks to send the local movies (after the
    // user confirms) and answers true; any other address answers false.
    static bool handleOpenURL(const QUrl &url);
    static bool shouldShowTransferOptionInFreeVersion();
    // The activation sheet: offered in the view only while the paid edition is installed. Whether
    // it is comes from the desktop later, so the activation (and the first paint at launch) is
    // not held up; the sheet is offered then, while the view still exists.
    static void showLaunchMessageFromView(QWidget *view);

    // The application group's folder (created when missing), the marker file, the transfer folder
    // and the local movie folder.
    QString sharedDirectory() const;
    QString transferrablePath() const;
    QString transferredMovies() const;
    QString documentsDirectory() const;

    // True writes the marker file, false removes it. Any thread.
    void setHasSendableMovies(bool hasMovies);
    bool hasSendableMovies() const;

    // Asks the user, then moves every local entry but the Inbox into the transfer folder and opens
    // the paid edition. While an earlier send waits in the transfer folder, only offers to open
    // the paid edition.
    void sendMovies();
    // Moves the transfer folder's entries into the local movie folder under unique names, then
    // removes the folder; an incomplete transfer keeps the folder and says what was left in it.
    void receiveMovies();

    bool paidVersionIsInstalled() const;
    void launchPaidVersion();
    bool freeVersionIsInstalled() const;
    void launchFreeVersion();

    static QUrl paidTransferAddress();
    static QUrl freeTransferAddress();

private:
    MovieTransfer() = default;

    void moveMoviesToTransferFolder();
    void pauseCopiesInProgress();
    void launchVersion(const QUrl &address, bool installed, const QString &unableMessage);
};
