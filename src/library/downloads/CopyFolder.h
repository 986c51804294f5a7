#pragma once

#include "platform/Logger.h"

#include <QString>
#include <memory>
#include <optional>

class RemoteMovie;

// A new copy folder of a helper movie and what a copy needs to know of its source: the folder (the
// title's name, or a name of its own when that is taken) holding the movie's "params.txt", the
// helper's id, the stream folder's address on the helper and the movie's duration. Main thread
// only.
class CopyFolder final
{
    QS_DECLARE_LOGGING
public:
    QString path;
    QString remoteId;
    QString baseAddress;
    double duration = 0;

    // Makes the folder; none when there is no helper or stream folder, when the title's folder
    // already holds stateFileName, or when the folder cannot be made.
    static std::optional<CopyFolder> makeForRemoteMovie(RemoteMovie &movie, const QString &stateFileName);

    // Gives the copy made in the folder its source and saves its state; null, and the folder gone
    // again, when the state cannot be saved.
    template<class Copy>
    std::shared_ptr<Copy> fill(const std::shared_ptr<Copy> &copy) const
    {
        copy->setRemoteId(remoteId);
        copy->setBaseAddress(baseAddress);
        copy->setCachedDuration(duration);
        return kept(copy->saveFile()) ? copy : nullptr;
    }

private:
    // False, with the folder removed, when the state was not saved.
    bool kept(bool saved) const;
};
