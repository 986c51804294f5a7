#!/usr/bin/env bash
# Runs a test, and once more when LeakSanitizer itself crashed at its exit. Its stop-the-world
# tracer can fault while the process's last threads wind down ("Tracer caught signal 11"); such
# a run has no verdict on leaks, so a second run gives one. A failed test function, a sanitizer
# report or a leak report is never run again.
# Usage: rerun-if-leak-check-crashed.sh <test executable> [arguments]
set -u
output="$(mktemp)"
trap 'rm -f "$output"' EXIT

"$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] &&
    grep -q "LeakSanitizer has encountered a fatal error" "$output" &&
    ! grep -qE "^FAIL!|^QFATAL|ERROR: (AddressSanitizer|LeakSanitizer):|runtime error:" "$output"; then
    echo "rerun-if-leak-check-crashed: the leak check crashed after the test; running it again" >&2
    "$@"
    status=$?
fi
exit "$status"
