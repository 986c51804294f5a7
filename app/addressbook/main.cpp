// reelcast-address-book: answers the application's questions about the desktop's address book
// (Evolution Data Server) with one JSON object on standard output. A program of its own because
// libebook brings libsoup 3, which cannot share a process with the libsoup 2.4 that the player's
// HTTP source uses.
//   --probe  whether an address-book service answers
//   --list   the people with e-mail addresses
#include "EdsPeopleReader.h"

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    AddressBookListing listing;
    if (argc == 2 && std::strcmp(argv[1], "--probe") == 0) {
        listing = EdsPeopleReader::probe();
    } else if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        listing = EdsPeopleReader::readPeople();
    } else {
        std::fputs("usage: reelcast-address-book --probe | --list\n", stderr);
        return 2;
    }
    const QByteArray answer = listing.serialize();
    if (std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout) != size_t(answer.size())
        || std::fflush(stdout) != 0)
        return 1;
    return 0;
}
