#pragma once

// Copies in tests whose transfers run on real threads while time runs on the fake clock: waits,
// without moving the clock, until nothing a copy started is on its way (a queue update on the
// thread pool, a request not yet taken up, a transfer whose copy has not been told of its end)
// and every closure posted to the main thread meanwhile has run. heldTransfers: transfers the test
// holds on purpose, which never end. False when that did not come within a minute.
namespace SettledCopies {
bool wait(int heldTransfers = 0);
// Whether nothing a copy started is on its way now, leaving aside what it posted to the main
// thread: for a test that waits for a transfer to begin, or for the sign that none will.
bool quiet(int heldTransfers = 0);
} // namespace SettledCopies
