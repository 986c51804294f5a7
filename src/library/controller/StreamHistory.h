#pragma once

#include <QList>
#include <memory>
#include <optional>

class StreamMovie;

// The internet streams played, newest first and at most MovieController::MaxStreams, kept in the
// synced store; read from the store on first use. Main thread only.
class StreamHistory
{
public:
    QList<std::shared_ptr<StreamMovie>> previousStreams();
    // Moves the stream to the front (adding it when new), drops what is beyond the last, saves.
    void addStream(const std::shared_ptr<StreamMovie> &stream);
    // Removes every entry equal to the stream, then saves.
    void deleteStream(const std::shared_ptr<StreamMovie> &stream);
    void saveStreams();
    // Two public test streams, offered in debug mode.
    static QList<std::shared_ptr<StreamMovie>> debugStreams();

private:
    std::optional<QList<std::shared_ptr<StreamMovie>>> streams_;
};
