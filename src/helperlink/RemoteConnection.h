#pragma once

#include <QString>
#include <functional>

class HelperRequest;
class Remote;

// Whether a remote's helper answers and accepts the stored password: the connected and authorised
// state, the status line shown for it, its public mode, the failures counted before it is dropped,
// and the password checks that decide it. Notifications go out with the remote as their object.
// Main thread only.
class RemoteConnection
{
public:
    // Told how a password check ended: null when the helper took the password, else the failed
    // request (a refused password has status 401). Not told when a newer check overtook it, nor
    // when the check was cancelled.
    using PasswordChecked = std::function<void(const HelperRequest *failed)>;

    // `dropped` runs when enough failures in a row drop the remote, before the status is posted.
    RemoteConnection(Remote &remote, std::function<void()> dropped);

    void connected(bool connected, bool authed);
    void setConnected(bool connected);
    void setAuthed(bool authed);
    void setStatus(const QString &status);
    void updatePublicModeState(bool authorised);
    bool isConnected() const { return connected_; }
    bool everConnected() const { return everConnected_; }
    bool authed() const { return authed_; }
    QString status() const { return status_; }
    int publicModeState() const { return publicModeState_; }
    int failedConnections() const { return failedConnections_; }

    // A refused password marks the remote unauthorised; any other failure counts as a lost
    // connection. A cancelled request changes nothing.
    void defaultFailureWithOperation(HelperRequest *request);
    void checkPassword(PasswordChecked checked = {});
    void logout();

private:
    // A request whose outcome counts only while no newer password check or logout was sent.
    void sendPasswordCommand(const QString &partialPath, PasswordChecked checked = {});

    Remote &remote_;
    std::function<void()> dropped_;
    bool connected_ = false;
    bool everConnected_ = false;
    bool authed_ = true;
    QString status_;
    int publicModeState_ = 0;
    int failedConnections_ = 0;
    quint64 passwordCheckGeneration_ = 0;
};
