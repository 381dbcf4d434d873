#!/usr/bin/env bash
# Takes pictures of the settings (both tabs), help (two articles and a search), transfers and about
# windows and of the main window's transfers bar, under Xvfb, in a throw-away home.
#   scripts/windows-screenshots.sh OUTPUT-FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
output=$(realpath -m "${1:?usage: scripts/windows-screenshots.sh OUTPUT-FOLDER}")
mkdir -p "$output"
"$root/scripts/install-deps.sh" --test
"$root/scripts/build.sh" "$root/build" windowsshot
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1280x800x24" \
    "$root/tests/support/with-services.sh" "$root/build/tests/screenshot/windowsshot" "$output"
