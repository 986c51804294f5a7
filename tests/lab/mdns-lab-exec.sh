#!/usr/bin/env bash
# Runs a command in one side of the mDNS lab (a or b), with that side's D-Bus system bus, so
# avahi clients (avahi-publish, avahi-browse, the finder) talk to that side's avahi-daemon.
# The command replaces this script (exec), so its process id is the command's.
set -eu
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/lab-env.sh"

[ $# -ge 2 ] || { echo "usage: $0 a|b command [args...]" >&2; exit 2; }
side="$1"; shift
ns="$(lab_ns "$side")"
[ -S "${LAB_DIR}/${side}/bus.sock" ] || { echo "mDNS lab is not up (no bus for side $side)" >&2; exit 1; }
exec ip netns exec "$ns" env DBUS_SYSTEM_BUS_ADDRESS="$(lab_bus_address "$side")" "$@"
