#pragma once

// Copies in tests whose transfers run on real threads: waits until every transfer of the download
// manager has ended and what it started has reached its copy (the queue updates on the thread
// pool, the session's creation and delegate queues, then the main thread). False when they did not
// within a minute.
namespace SettledCopies {
bool wait();
} // namespace SettledCopies
