#pragma once

// The keychain tests run with G_DEBUG=fatal-criticals: any GLib critical ends them. One known case
// is not ours to mend. When the store gives up a call whose unlock prompt is still up (or cancels it
// at the end), libsecret asks gnome-keyring to dismiss the prompt; gnome-keyring 42 then aborts on
// its own assertion ("perform_next_unlock: assertion failed: (!self->current)"), and libsecret 0.20,
// meeting the vanished service, says so in criticals of its own: it answers its prompt's task twice
// (after the prompt's Completed signal, with the Dismiss call's "NoReply" error), answers the task
// above it with no error when the name went first, and reads the vanished service's collections
// when the keyring comes back.
//
// tolerate() makes exactly those three messages non-fatal, and only when libsecret's own code raised
// them (the first caller outside GLib is libsecret), for the rest of the program: they come late,
// often while the next test starts the keyring again. Each one still prints, and is counted. Any
// other critical, and those messages raised by anything else, stay fatal.
class LibsecretDismissCriticals
{
public:
    static void tolerate();
    // How many were let through so far.
    static int tolerated();
};
