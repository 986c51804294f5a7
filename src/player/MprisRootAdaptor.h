/*
 * Answers MPRIS's root interface with fixed values: no quit, raise or track list, and no
 * advertised URI schemes or MIME types.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

// MPRIS's root interface: who we are; we neither raise nor quit on request.
class MprisRootAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRootAdaptor(QObject *parent);

    bool canQuit() const { return false; }
    bool canRaise() const { return false; }
    bool hasTrackList() const { return false; }
    // The name media controllers show for this player.
    QString identity() const { return QStringLiteral("Reelcast"); }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
    // Raise and Quit accept the call and do nothing, in line with CanRaise and CanQuit reading
    // false.
    void Raise() {}
    void Quit() {}
};
