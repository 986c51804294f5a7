#pragma once

#include "platform/Logger.h"
#include "player/RemoteControlEvent.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QDBusConnection;

// Remote-control events for the player shown: a desktop media controller or media keys reach us
// over MPRIS on the session bus ("org.mpris.MediaPlayer2.reelcast", or, while another Reelcast
// holds that name, "org.mpris.MediaPlayer2.reelcast.instance<pid>") while a receiver is
// registered. Without a session bus the events simply never come. Main thread only.
class RemoteControlEvents final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    using Receiver = std::function<void(const RemoteControlEvent &)>;

    static inline const QString ServiceName = QStringLiteral("org.mpris.MediaPlayer2.reelcast");
    static inline const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");

    static RemoteControlEvents &sharedInstance();

    // The owner receives the events from now on (replacing any other receiver).
    void beginReceivingRemoteControlEvents(QObject *owner, Receiver receiver);
    // Ends the owner's receiving; another owner's is left alone.
    void endReceivingRemoteControlEvents(QObject *owner);
    bool isReceiving() const { return !owner_.isNull(); }
    // Whether the MPRIS service is on the session bus now.
    bool isPublished() const { return !publishedName_.isEmpty(); }
    // The name it has there; empty when it is not published.
    QString publishedName() const { return publishedName_; }

    // Hands an event to the receiver, if any.
    void deliver(const RemoteControlEvent &event);
    void deliverCode(int code);

private:
    RemoteControlEvents();
    void publish();
    void unpublish();

    QPointer<QObject> owner_;
    Receiver receiver_;
    QObject *mprisObject_ = nullptr;
    QString publishedName_;
};
