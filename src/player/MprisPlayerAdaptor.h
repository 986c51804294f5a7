/*
 * Exposes the player's controls on D-Bus under MPRIS's player interface; its slots are the methods
 * D-Bus callers invoke.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <functional>

// MPRIS's player interface: each request becomes a player code (100 play ... 105 previous).
class MprisPlayerAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(bool CanControl READ canControl)
    Q_PROPERTY(bool CanPlay READ canControl)
    Q_PROPERTY(bool CanPause READ canControl)
    Q_PROPERTY(bool CanGoNext READ canControl)
    Q_PROPERTY(bool CanGoPrevious READ canControl)
    Q_PROPERTY(bool CanSeek READ cannot)
public:
    MprisPlayerAdaptor(QObject *parent, std::function<void(int code)> handler);

    // CanControl, CanPlay, CanPause, CanGoNext and CanGoPrevious all read true. CanSeek reads
    // false, and no seek method is offered.
    bool canControl() const { return true; }
    bool cannot() const { return false; }

public Q_SLOTS:
    void Play();
    void Pause();
    void Stop();
    void PlayPause();
    void Next();
    void Previous();

private:
    std::function<void(int)> handler_;
};
