#!/usr/bin/env bash
# Takes pictures of the sidebar (loading rows, an error row, a bucket's and a favorite's menu)
# under Xvfb, against the local moto servers in a throw-away home.
#   scripts/sidebar-screenshots.sh OUTPUT_FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
output=$(realpath -m "${1:?usage: scripts/sidebar-screenshots.sh OUTPUT_FOLDER}")
build=${CAIRNBOX_BUILD_DIR:-$root/build}
mkdir -p "$output"
"$root/scripts/install-deps.sh" --test
"$root/scripts/build.sh" "$build" sidebarshot
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1000x640x24" \
    "$root/tests/support/with-services.sh" "$build/tests/screenshot/sidebarshot" "$output"
