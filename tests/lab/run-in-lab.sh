#!/usr/bin/env bash
# Runs a test executable inside side B of a fresh mDNS lab and tears the lab down afterwards,
# whatever happens. The test reaches side A through mdns-lab-exec.sh (REELCAST_LAB_EXEC).
# Where the lab cannot exist (not root, no network namespaces) the test runs alone with
# REELCAST_LAB_UNAVAILABLE set to the reason, and skips.
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ $# -ge 1 ] || { echo "usage: $0 test-executable [args...]" >&2; exit 2; }

if [ "$(id -u)" -ne 0 ]; then
  REELCAST_LAB_UNAVAILABLE="the mDNS lab needs root" exec "$@"
fi

child=""
down() { bash "$here/mdns-lab-down.sh" >/dev/null 2>&1; }
# The test runs in the background so that a signal reaches these traps at once; the down script
# ends it together with everything else in the namespaces.
trap '[ -n "$child" ] && kill -TERM "$child" 2>/dev/null; down; exit 143' INT TERM
trap down EXIT

bash "$here/mdns-lab-up.sh"
rc=$?
if [ $rc -eq 77 ]; then
  REELCAST_LAB_UNAVAILABLE="the mDNS lab cannot be set up here (no network namespaces)" "$@"
  exit $?
elif [ $rc -ne 0 ]; then
  echo "run-in-lab: the mDNS lab did not come up" >&2
  exit 1
fi

. "$here/lab-env.sh"
. "$LAB_DIR/lab.env"
# Bounded inside CTest's own limit (REELCAST_LAB_LIMIT seconds from this script's start, which
# tests/CMakeLists.txt sets a margin below it), so the lab is always torn down here, and a test
# stopped there says so.
total="${REELCAST_LAB_LIMIT:-270}"
limit=$(( total - SECONDS ))
[ "$limit" -ge 1 ] || limit=1
ip netns exec "$LAB_NS_B" env \
  DBUS_SYSTEM_BUS_ADDRESS="$(lab_bus_address b)" \
  REELCAST_LAB_EXEC="$here/mdns-lab-exec.sh" \
  REELCAST_LAB_ADDR_A="$LAB_ADDR_A" \
  REELCAST_LAB_ADDR_A2="$LAB_ADDR_A2" \
  REELCAST_LAB_ADDR_B="$LAB_ADDR_B" \
  REELCAST_LAB_HOST_A="${LAB_PREFIX}-a.local" \
  timeout --kill-after=5 "$limit" "$@" &
child=$!
wait "$child"
status=$?
# timeout's own status for a test it had to stop (124), or for one that did not stop on TERM (137).
if [ $status -eq 124 ] || [ $status -eq 137 ]; then
  echo "run-in-lab: the test ran past ${total} s (the lab's start included), stopped;" \
    "the step it was in is the last one above" >&2
fi
exit $status
