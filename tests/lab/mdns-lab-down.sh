#!/usr/bin/env bash
# Tears the mDNS lab down: every process started in it (daemons, publishers, responders),
# both namespaces (the veth pair goes with them) and the lab folder. Safe to run at any time,
# also when the lab is half up or already gone.
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/lab-env.sh"

[ "$(id -u)" -eq 0 ] || { echo "mdns-lab-down: needs root" >&2; exit 1; }

alive() { kill -0 "$1" 2>/dev/null; }

# Sends TERM to the given pids, waits up to 3 s, then KILLs what is left.
stop_pids() {
  local pids=("$@") pid left i
  [ ${#pids[@]} -gt 0 ] || return 0
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for i in $(seq 30); do
    left=0
    for pid in "${pids[@]}"; do alive "$pid" && left=1; done
    [ $left -eq 0 ] && return 0
    sleep 0.1
  done
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  sleep 0.2
}

ns_exists() { ip netns list 2>/dev/null | awk '{print $1}' | grep -qx "$1"; }

# Processes recorded by the up script (the dbus-daemons live in the namespaces too, but a pid
# file also covers one that was started before its namespace was left half made).
pids=()
for f in "$LAB_DIR"/*/*.pid; do
  [ -f "$f" ] || continue
  pid="$(cat "$f" 2>/dev/null)"
  case "$pid" in ''|*[!0-9]*) continue ;; esac
  alive "$pid" && pids+=("$pid")
done
stop_pids "${pids[@]}"

# Anything else still running inside the namespaces was started there by the lab or its users.
for ns in "$LAB_NS_A" "$LAB_NS_B"; do
  ns_exists "$ns" || continue
  mapfile -t nspids < <(ip netns pids "$ns" 2>/dev/null)
  stop_pids "${nspids[@]}"
  ip netns del "$ns" 2>/dev/null || true
done

# A veth end left in the host namespace by an interrupted set-up.
for ifc in "$LAB_IF_A" "$LAB_IF_B"; do
  ip link show "$ifc" >/dev/null 2>&1 && ip link del "$ifc" 2>/dev/null
done

rm -rf "$LAB_DIR"

status=0
for ns in "$LAB_NS_A" "$LAB_NS_B"; do
  ns_exists "$ns" && { echo "mdns-lab-down: namespace $ns is still there" >&2; status=1; }
done
exit $status
