#!/usr/bin/env bash
# Stops or starts the avahi-daemon of one side of a running mDNS lab, as a daemon restart would.
# "start" returns once the daemon runs (up to 60 s: a guard, not a bound).
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/lab-env.sh"

[ $# -eq 2 ] || { echo "usage: $0 start|stop a|b" >&2; exit 2; }
side="$2"
lab_ns "$side" >/dev/null || exit 2
[ -f "$LAB_DIR/$side/avahi-daemon.conf" ] || { echo "mDNS lab is not up" >&2; exit 1; }
case "$1" in
  stop) lab_stop_avahi "$side" ;;
  start)
    lab_start_avahi "$side"
    for i in $(seq 600); do
      lab_avahi_running "$side" && exit 0
      sleep 0.1
    done
    echo "the avahi-daemon of side $side did not come up" >&2
    exit 1 ;;
  *) echo "usage: $0 start|stop a|b" >&2; exit 2 ;;
esac
