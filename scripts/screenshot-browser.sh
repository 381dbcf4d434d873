#!/usr/bin/env bash
# Takes pictures of the bucket browser (list, icons and tree mode, a context menu, the delete
# confirmation, the message bar and the preview window), under Xvfb, against a local moto server
# in a throw-away home.
#   scripts/screenshot-browser.sh OUTPUT-FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
output=$(realpath -m "${1:?usage: scripts/screenshot-browser.sh OUTPUT-FOLDER}")
build=${CAIRNBOX_BUILD_DIR:-$root/build}
mkdir -p "$output"
"$root/scripts/install-deps.sh" --test
"$root/scripts/build.sh" "$build" browsershot
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1280x800x24" \
    "$root/tests/support/with-services.sh" "$build/tests/screenshot/browsershot" "$output"
