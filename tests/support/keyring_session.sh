# Sourced by the keyring test runners: a private HOME with its data
# folders, and runs of a test against a freshly created and unlocked
# gnome-keyring in a private D-Bus session.

# Sets $home to a new private folder, removed on exit, and points HOME and
# the XDG folders into it. $1: the folder's name prefix.
make_private_home() {
    home=$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX") || exit 1
    trap 'rm -rf "$home"' EXIT INT TERM
    export HOME="$home"
    export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config"
    export XDG_CACHE_HOME="$home/cache"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
    unset DISPLAY WAYLAND_DISPLAY
}

have_keyring_tools() {
    command -v dbus-run-session >/dev/null 2>&1 && command -v gnome-keyring-daemon >/dev/null 2>&1
}

# with_gnome_keyring VAR=value command [args...]: runs the command in a
# private session bus; VAR=value is set for it when the keyring started
# (without it, the test reports its keyring cases as skipped).
with_gnome_keyring() {
    dbus-run-session -- sh -c '
        started=$1
        shift
        if printf "%s" "keyring-test-password" |
               gnome-keyring-daemon --unlock --components=secrets >/dev/null; then
            exec env "$started" "$@"
        fi
        echo "gnome-keyring-daemon could not start" >&2
        exec "$@"
    ' sh "$@" 2>"$home/session.log"
    result=$?
    quiet_session_log "$home/session.log"
    return $result
}

# The session bus's own chatter left out.
quiet_session_log() {
    grep -v -e "transient service directory" -e "fd limit" "$1" >&2
}
