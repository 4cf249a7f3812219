#!/bin/sh
# Runs the keyring test twice: against a freshly created and unlocked
# gnome-keyring in a private D-Bus session, then with no reachable session
# bus at all. Works as root; when no Secret Service can be started here the
# first run reports its tests as skipped.
set -u
test_binary=$1

home=$(mktemp -d "${TMPDIR:-/tmp}/ambrelo-keyring-XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT INT TERM
export HOME="$home"
export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config"
export XDG_CACHE_HOME="$home/cache"
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
unset DISPLAY WAYLAND_DISPLAY

status=0
if command -v dbus-run-session >/dev/null 2>&1 && command -v gnome-keyring-daemon >/dev/null 2>&1; then
    dbus-run-session -- sh -c '
        if printf "%s" "keyring-test-password" |
               gnome-keyring-daemon --unlock --components=secrets >/dev/null; then
            AMBRELO_KEYRING_STARTED=1 exec "$0" --gtest_filter="KeyringTest.*"
        fi
        echo "gnome-keyring-daemon could not start" >&2
        exec "$0" --gtest_filter="KeyringTest.*"
    ' "$test_binary" 2>"$home/session.log" || status=1
    grep -v -e "transient service directory" -e "fd limit" "$home/session.log" >&2
else
    echo "dbus-run-session or gnome-keyring-daemon missing" >&2
    "$test_binary" --gtest_filter="KeyringTest.*" || status=1
fi

DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-such-bus" AMBRELO_KEYRING_ABSENT=1 \
    "$test_binary" --gtest_filter='NoKeyring.*' || status=1
exit $status
