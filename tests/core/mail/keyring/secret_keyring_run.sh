#!/bin/sh
# Runs the keyring test twice: against a freshly created and unlocked
# gnome-keyring in a private D-Bus session, then with no reachable session
# bus at all. Works as root; when no Secret Service can be started here the
# first run reports its tests as skipped.
set -u
test_binary=$1
. "$(cd "$(dirname "$0")" && pwd)/../../../support/keyring_session.sh"
make_private_home ambrelo-keyring

status=0
if have_keyring_tools; then
    with_gnome_keyring AMBRELO_KEYRING_STARTED=1 "$test_binary" --gtest_filter="KeyringTest.*" || status=1
else
    echo "dbus-run-session or gnome-keyring-daemon missing" >&2
    "$test_binary" --gtest_filter="KeyringTest.*" || status=1
fi

DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-such-bus" AMBRELO_KEYRING_ABSENT=1 \
    "$test_binary" --gtest_filter='NoKeyring.*' || status=1
exit $status
