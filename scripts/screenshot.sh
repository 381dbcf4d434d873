#!/usr/bin/env bash
# Takes a picture of the main window with one account and a few buckets, under Xvfb, against a
# local moto server in a throw-away home.
#   scripts/screenshot.sh OUTPUT.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
output=$(realpath -m "${1:?usage: scripts/screenshot.sh OUTPUT.png}")
"$root/scripts/install-deps.sh" --test
"$root/scripts/build.sh" "$root/build" mainwindowshot
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1000x640x24" \
    "$root/tests/support/with-services.sh" "$root/build/tests/screenshot/mainwindowshot" "$output"
