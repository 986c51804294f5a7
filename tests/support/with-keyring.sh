#!/usr/bin/env bash
# Runs a test twice: first with no Secret Service (the test itself points the session bus at a
# dead address, so the in-memory fallback is what it sees), then inside a private session bus with
# its own unlocked gnome-keyring in a temporary HOME, with REELCAST_KEYRING_TEST=1. The user's own
# bus and keyring are never touched. Without dbus-run-session or gnome-keyring-daemon only the
# first run happens, and a SKIP line says so.
# Usage: with-keyring.sh <test executable> [arguments]
set -u

if [ "${1:-}" = "--inside-bus" ]; then
    shift
    printf pw >"$HOME/password"
    # The daemon runs as a desktop runs it: the test's fatal GLib criticals are for the test.
    env -u G_DEBUG gnome-keyring-daemon --foreground --unlock --components=secrets <"$HOME/password" >"$HOME/daemon.log" 2>&1 &
    daemon=$!
    # A guard, not a bound: on two busy cores the daemon may take many seconds to take its name,
    # and the test half that expects it must not start before it has.
    owned=""
    for _ in $(seq 1 600); do
        if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; then
            owned=1
            break
        fi
        sleep 0.1
    done
    if [ -z "$owned" ]; then
        echo "with-keyring: gnome-keyring-daemon did not answer on the private bus within 60 s:" >&2
        cat "$HOME/daemon.log" >&2
        kill "$daemon" 2>/dev/null
        exit 1
    fi
    REELCAST_KEYRING_TEST=1 "$@"
    status=$?
    kill "$daemon" 2>/dev/null
    wait "$daemon" 2>/dev/null
    exit $status
fi

env -u REELCAST_KEYRING_TEST "$@" || exit $?

for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null; then
        # In QtTest's form, so that the skip report lists the half that did not run.
        echo "SKIP   : with-keyring::secretServiceRun() $tool is missing; tested without a Secret Service only"
        exit 0
    fi
done

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.local/share/keyrings" "$home/.cache" "$home/.config" "$home/run"
chmod 700 "$home/run"
HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" \
    dbus-run-session -- "$0" --inside-bus "$@"
