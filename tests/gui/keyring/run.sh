#!/bin/sh
# Runs the account dialog's keyring tests three times, each in its own
# temporary HOME: against a freshly created and unlocked gnome-keyring in a
# private D-Bus session, against a Secret Service that never answers, and
# with no reachable session bus at all.
set -u
test_binary=$1
here=$(cd "$(dirname "$0")" && pwd)

. "$here/../../support/keyring_session.sh"
make_private_home ambrelo-gui-keyring
export QT_QPA_PLATFORM=offscreen

status=0
if have_keyring_tools; then
    with_gnome_keyring AMBRELO_KEYRING_MODE=gnome "$test_binary" || status=1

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
    quiet_session_log "$home/silent-session.log"
else
    echo "dbus-run-session or gnome-keyring-daemon missing" >&2
    "$test_binary" || status=1
fi

DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-such-bus" AMBRELO_KEYRING_MODE=absent "$test_binary" || status=1
exit $status
