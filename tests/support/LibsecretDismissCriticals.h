#pragma once

// The keychain tests run with G_DEBUG=fatal-criticals: any GLib critical ends them. One known case
// is not ours to mend. When the store gives up a call whose unlock prompt is still up (or cancels it
// at the end), libsecret asks gnome-keyring to dismiss the prompt; gnome-keyring 42 then aborts on
// its own assertion ("perform_next_unlock: assertion failed: (!self->current)"), and libsecret 0.20,
// meeting the vanished service, says so in a critical of its own: it answers its prompt's task
// twice (after the prompt's Completed signal, with the Dismiss call's "NoReply" error), or answers
// the task above it with no error when the name went first. Around that it may also release
// replies it never had ("g_variant_unref: assertion 'value != NULL' failed"), none or several at a
// time, as late as after the keyring has been started again: follow-ons of the same dismissal.
//
// While one of these lives, exactly those messages are not fatal, and only when libsecret's own
// code raised them (the first caller outside GLib is libsecret). Each one still prints, and is
// counted for the test to check. Any other critical, and those messages raised by anything else,
// stay fatal. One at a time.
class LibsecretDismissCriticals
{
public:
    LibsecretDismissCriticals();
    ~LibsecretDismissCriticals();
    LibsecretDismissCriticals(const LibsecretDismissCriticals &) = delete;
    LibsecretDismissCriticals &operator=(const LibsecretDismissCriticals &) = delete;

    // How many of the task's criticals were let through since this was made: one per dismissal
    // that ended the keyring.
    int tolerated() const;
    // How many follow-ons were let through since this was made: any number, but only where a
    // dismissal ended the keyring.
    int followOns() const;
};
