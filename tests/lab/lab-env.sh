# Names and places of the mDNS lab, shared by its scripts (sourced, not run).
# Two network namespaces joined by one veth pair; the addresses exist only inside them.
LAB_PREFIX="${REELCAST_LAB_PREFIX:-rclab}"
LAB_DIR="${REELCAST_LAB_DIR:-/tmp/reelcast-mdns-lab}"
# The down script removes the folder whole, so it must be a folder of its own under /tmp.
case "$LAB_DIR" in
  /tmp/?*) ;;
  *) echo "REELCAST_LAB_DIR must be a folder under /tmp" >&2; return 1 2>/dev/null || exit 1 ;;
esac

LAB_NS_A="${LAB_PREFIX}-a"
LAB_NS_B="${LAB_PREFIX}-b"
LAB_IF_A="${LAB_PREFIX}-va"
LAB_IF_B="${LAB_PREFIX}-vb"
# A has two addresses so that a helper with several addresses can be probed.
LAB_ADDR_A="10.231.0.1"
LAB_ADDR_A2="10.231.0.11"
LAB_ADDR_B="10.231.0.2"
LAB_PREFIXLEN=24

lab_bus_address() { # a|b
  echo "unix:path=${LAB_DIR}/$1/bus.sock"
}

lab_ns() { # a|b
  case "$1" in
    a) echo "$LAB_NS_A" ;;
    b) echo "$LAB_NS_B" ;;
    *) echo "unknown lab side: $1" >&2; return 1 ;;
  esac
}

# Starts the avahi-daemon of one side (its configuration written by the up script), in the
# background, its pid in <side>/avahi.pid. avahi-daemon keeps its pid file and socket in
# /run/avahi-daemon and cannot be told otherwise: a private mount namespace gives it a tmpfs there
# (on a tmpfs /run when the host has no such folder), so neither the host nor the other side
# sees them.
lab_start_avahi() { # side
  local ns
  ns="$(lab_ns "$1")" || return 1
  ip netns exec "$ns" env DBUS_SYSTEM_BUS_ADDRESS="$(lab_bus_address "$1")" \
    unshare -m --propagation private sh -c '
      if [ -d /run/avahi-daemon ]; then mount -t tmpfs tmpfs /run/avahi-daemon
      else mount -t tmpfs tmpfs /run && mkdir /run/avahi-daemon; fi || exit 1
      exec avahi-daemon -f "$1" --no-drop-root --no-chroot --no-rlimits --no-proc-title' \
    sh "$LAB_DIR/$1/avahi-daemon.conf" >>"$LAB_DIR/$1/avahi.log" 2>&1 &
  echo $! > "$LAB_DIR/$1/avahi.pid"
}

# Stops that daemon and waits (up to 5 s) until it has gone.
lab_stop_avahi() { # side
  local pid i
  pid="$(cat "$LAB_DIR/$1/avahi.pid" 2>/dev/null)" || return 0
  case "$pid" in ''|*[!0-9]*) return 0 ;; esac
  kill -TERM "$pid" 2>/dev/null || return 0
  for i in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || { rm -f "$LAB_DIR/$1/avahi.pid"; return 0; }
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  rm -f "$LAB_DIR/$1/avahi.pid"
}

# True when the side's daemon answers on its bus and reports state 2 (running).
lab_avahi_running() { # side
  DBUS_SYSTEM_BUS_ADDRESS="$(lab_bus_address "$1")" dbus-send --system --print-reply=literal \
    --reply-timeout=1000 --dest=org.freedesktop.Avahi / org.freedesktop.Avahi.Server.GetState \
    2>/dev/null | grep -qw 2
}
