#!/usr/bin/env bash
# Brings the mDNS lab up: namespaces A and B joined by a veth pair, each with its own D-Bus system
# bus and its own avahi-daemon that may use only its veth end. mDNS never reaches the host's own
# interfaces. Any earlier lab is torn down first; a failure tears down what was made.
# Exit status: 0 up, 77 the machine cannot host the lab (not root, no network namespaces), 1 failure.
set -eu
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/lab-env.sh"

fail() { echo "mdns-lab-up: $*" >&2; bash "$here/mdns-lab-down.sh" >/dev/null 2>&1; exit 1; }
unavailable() { echo "mdns-lab-up: $*" >&2; exit 77; }

[ "$(id -u)" -eq 0 ] || unavailable "needs root"
command -v ip >/dev/null || unavailable "ip (iproute2) is missing"
for tool in dbus-daemon dbus-send avahi-daemon unshare; do
  command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/install-deps)"
done

bash "$here/mdns-lab-down.sh" >/dev/null 2>&1 || true

# A namespace that cannot be made means the machine (an unprivileged container) cannot host the lab.
if ! ip netns add "$LAB_NS_A" 2>/dev/null; then
  unavailable "cannot create network namespaces here"
fi
trap 'fail "set-up interrupted"' INT TERM
ip netns add "$LAB_NS_B" || fail "cannot create namespace $LAB_NS_B"

mkdir -p "$LAB_DIR/a" "$LAB_DIR/b" || fail "cannot make $LAB_DIR"
chmod 700 "$LAB_DIR"

# The veth ends are made directly inside the namespaces: they never appear on the host.
ip link add "$LAB_IF_A" netns "$LAB_NS_A" type veth peer name "$LAB_IF_B" netns "$LAB_NS_B" \
  || fail "cannot create the veth pair"

nsdo() { local ns="$1"; shift; ip netns exec "$ns" "$@"; }
for side in a b; do
  ns="$(lab_ns "$side")"
  nsdo "$ns" ip link set lo up || fail "lo in $ns"
done
nsdo "$LAB_NS_A" ip addr add "$LAB_ADDR_A/$LAB_PREFIXLEN" dev "$LAB_IF_A" || fail "address on $LAB_IF_A"
nsdo "$LAB_NS_A" ip addr add "$LAB_ADDR_A2/$LAB_PREFIXLEN" dev "$LAB_IF_A" || fail "second address on $LAB_IF_A"
nsdo "$LAB_NS_B" ip addr add "$LAB_ADDR_B/$LAB_PREFIXLEN" dev "$LAB_IF_B" || fail "address on $LAB_IF_B"
nsdo "$LAB_NS_A" ip link set "$LAB_IF_A" up multicast on || fail "link $LAB_IF_A"
nsdo "$LAB_NS_B" ip link set "$LAB_IF_B" up multicast on || fail "link $LAB_IF_B"

write_bus_config() { # side
  cat > "$LAB_DIR/$1/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$LAB_DIR/$1/bus.sock</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="root"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
CONF
}

write_avahi_config() { # side interface
  cat > "$LAB_DIR/$1/avahi-daemon.conf" <<CONF
[server]
host-name=${LAB_PREFIX}-$1
domain-name=local
use-ipv4=yes
use-ipv6=yes
allow-interfaces=$2
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000

[wide-area]
enable-wide-area=no

[publish]
publish-hinfo=no
publish-workstation=no
publish-aaaa-on-ipv4=no
publish-a-on-ipv6=no

[reflector]
enable-reflector=no

[rlimits]
CONF
}

# Guards against a daemon that never comes, not bounds: on two busy cores one may take many seconds.
wait_for() { # seconds description command...
  local secs="$1" what="$2" i; shift 2
  for i in $(seq $((secs * 10))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "$what did not come up within ${secs} s (logs in $LAB_DIR)"
}

for side in a b; do
  ns="$(lab_ns "$side")"
  ifc="$LAB_IF_A"; [ "$side" = b ] && ifc="$LAB_IF_B"
  write_bus_config "$side"
  write_avahi_config "$side" "$ifc"

  ip netns exec "$ns" dbus-daemon --nofork --nopidfile --config-file="$LAB_DIR/$side/bus.conf" \
    >"$LAB_DIR/$side/dbus.log" 2>&1 &
  echo $! > "$LAB_DIR/$side/dbus.pid"
  wait_for 30 "the D-Bus daemon of $ns" test -S "$LAB_DIR/$side/bus.sock"

  lab_start_avahi "$side" || fail "cannot start the avahi-daemon of side $side"
done
for side in a b; do
  wait_for 60 "the avahi-daemon of side $side" lab_avahi_running "$side"
done

cat > "$LAB_DIR/lab.env" <<ENV
LAB_NS_A=$LAB_NS_A
LAB_NS_B=$LAB_NS_B
LAB_ADDR_A=$LAB_ADDR_A
LAB_ADDR_A2=$LAB_ADDR_A2
LAB_ADDR_B=$LAB_ADDR_B
ENV
trap - INT TERM
echo "mdns-lab-up: $LAB_NS_A ($LAB_ADDR_A, $LAB_ADDR_A2) <-> $LAB_NS_B ($LAB_ADDR_B) ready"
