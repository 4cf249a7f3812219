#!/bin/sh
# Runs the account dialog's keyring tests three times, each in its own
# temporary HOME: against a freshly created and unlocked gnome-keyring in a
# private D-Bus session, against a Secret Service that never answers, and
# with no reachable session bus at all.
set -u
test_binary=$1
here=$(cd "$(dirname "$0")" && pwd)

home=$(mktemp -d "${TMPDIR:-/tmp}/ambrelo-gui-keyring-XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT INT TERM
export HOME="$home"
export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config"
export XDG_CACHE_HOME="$home/cache" QT_QPA_PLATFORM=offscreen
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
unset DISPLAY WAYLAND_DISPLAY

status=0
if command -v dbus-run-session >/dev/null 2>&1 && command -v gnome-keyring-daemon >/dev/null 2>&1; then
    dbus-run-session -- sh -c '
        if printf "%s" "keyring-test-password" |
               gnome-keyring-daemon --unlock --components=secrets >/dev/null; then
            AMBRELO_KEYRING_MODE=gnome exec "$0"
        fi
        echo "gnome-keyring-daemon could not start" >&2
        exec "$0"
    ' "$test_binary" 2>"$home/session.log" || status=1
    grep -v -e "transient service directory" -e "fd limit" "$home/session.log" >&2

    silent_log="$home/silent.log"
    dbus-run-session -- sh -c '
        /usr/bin/python3 "$1" "$2" &
        service=$!
        tries=0
        until grep -q owned "$2" 2>/dev/null || [ $tries -ge 100 ]; do sleep 0.05; tries=$((tries + 1)); done
        AMBRELO_KEYRING_MODE=silent AMBRELO_SILENT_LOG="$2" "$0"
        result=$?
        kill $service
        exit $result
    ' "$test_binary" "$here/silent_secret_service.py" "$silent_log" 2>"$home/silent-session.log" || status=1
    grep -v -e "transient service directory" -e "fd limit" "$home/silent-session.log" >&2
else
    echo "dbus-run-session or gnome-keyring-daemon missing" >&2
    "$test_binary" || status=1
fi

DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-such-bus" AMBRELO_KEYRING_MODE=absent "$test_binary" || status=1
exit $status
