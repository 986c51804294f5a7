#pragma once

// The application's side of the outgoing-URL guard. Its log level is QSOpenUriManager's.
namespace UIApplicationQSOpenUriManager {

// True when the key window saw a touch less than 1.0 s ago (a window that saw none yet answers
// 0 s), or while an alert's or sheet's button closure runs (UserInitiatedScope). Without a key
// window only the second holds.
bool actionWasUserInitiated();

int logLevel();
void setLogLevel(int level);

} // namespace UIApplicationQSOpenUriManager
