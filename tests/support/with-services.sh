#!/usr/bin/env bash
# Runs a command with the test services up, and stops them afterwards by PID: two moto S3 servers
# on free loopback ports (one checking signatures, with an IAM user made for the tests), and a
# Secret Service (gnome-keyring in a private D-Bus session) in a throw-away home, with a
# throw-away TMPDIR. moto comes from python3 on PATH or a virtual environment
# (tests/support/moto-python.sh says where it looks).
#   tests/support/with-services.sh COMMAND [ARG ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/support/moto-python.sh"

scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

wait_for_http() {
    for _ in $(seq 1 100); do
        curl -s -o /dev/null "$1" && return 0
        sleep 0.1
    done
    echo "$1 did not come up" >&2
    return 1
}

start_moto() { # port, log, extra env...
    local port=$1 log=$2
    shift 2
    env "$@" python3 -m moto.server -H 127.0.0.1 -p "$port" >"$log" 2>&1 &
    pids+=($!)
    wait_for_http "http://127.0.0.1:$port/moto-api/"
}

moto_port=$(free_port)
start_moto "$moto_port" "$scratch/moto.log"
auth_port=$(free_port)
start_moto "$auth_port" "$scratch/moto-auth.log" INITIAL_NO_AUTH_ACTION_COUNT=3
read -r auth_key auth_secret < <(python3 "$root/tests/support/moto-auth-setup.py" \
    "http://127.0.0.1:$auth_port")

export CAIRNBOX_TEST_MOTO_URL="http://127.0.0.1:$moto_port"
export CAIRNBOX_TEST_MOTO_AUTH_URL="http://127.0.0.1:$auth_port"
export CAIRNBOX_TEST_MOTO_AUTH_KEY_ID=$auth_key
export CAIRNBOX_TEST_MOTO_AUTH_SECRET=$auth_secret
export CAIRNBOX_TEST_AWS=/usr/bin/aws

# A private home, so the keyring, the account files and the settings are the tests' own.
export HOME=$scratch/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
export XDG_CACHE_HOME=$HOME/.cache XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# A private temporary folder too: whatever a test leaves there (preview copies, say) goes with
# the rest of the scratch folder.
export TMPDIR=$scratch/tmp
mkdir -p "$TMPDIR"

dbus-run-session -- bash -c '
    set -euo pipefail
    echo -n pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    for _ in $(seq 1 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null \
            | grep -q "boolean true" && break
        sleep 0.1
    done
    "$@"
' with-services "$@"
