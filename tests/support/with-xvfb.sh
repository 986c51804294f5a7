#!/usr/bin/env bash
# Runs a test on an X server of its own (Xvfb, no window manager) with the xcb platform, so that
# the test can move the real pointer and press real keys with xdotool, as a person at the screen
# would. The session bus points at a dead address in a temporary HOME: nothing the application
# starts can reach the user's own bus or keyring, and no bus is started on the display's behalf.
# Exits 77 (CTest: skipped, not passed) saying what is missing when Xvfb or xdotool is not there.
# Usage: with-xvfb.sh <test executable> [arguments]
set -u

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "with-xvfb: $tool is missing (scripts/install-deps installs it): test not run" >&2
        exit 77
    fi
done

home=$(mktemp -d)
xvfb=""
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
    fi
    rm -rf "$home"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients.
mkfifo "$home/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$home/displayfd" >"$home/xvfb.log" 2>&1 &
xvfb=$!
display=""
read -r -t 30 display <"$home/displayfd"
if [ -z "$display" ]; then
    echo "with-xvfb: Xvfb did not start:" >&2
    cat "$home/xvfb.log" >&2
    exit 1
fi

mkdir -p "$home/run"
chmod 700 "$home/run"
DISPLAY=":$display" QT_QPA_PLATFORM=xcb HOME="$home" XDG_RUNTIME_DIR="$home/run" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" NO_AT_BRIDGE=1 "$@"
status=$?
exit $status
