/*
 * Looks through the remote's pending operations for a movie-list request and asks for a new list
 * only when none is found, reporting whether it asked.
 */
#include "screens/MovieListPoll.h"

#include "helperlink/HelperRequest.h"
#include "helperlink/Remote.h"

bool MovieListPoll::requestInFlight(const Remote &remote)
{
    for (const HelperRequest *request : remote.operations()) {
        if (request && request->type() == Remote::RequestMovieList)
            return true;
    }
    return false;
}

bool MovieListPoll::updateUnlessInFlight(Remote &remote)
{
    if (requestInFlight(remote))
        return false;
    remote.updateMovieList();
    return true;
}
