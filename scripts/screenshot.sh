#!/usr/bin/env bash
# Takes one set of pictures under Xvfb, against the local moto servers in a throw-away home
# (tests/support/with-services.sh), into a folder:
#   main      the main window with one account and a few buckets (main-window.png)
#   sidebar   the sidebar's states and menus
#   browser   the browser in each view, its menus, messages and previews
#   windows   the settings, help, transfers and about windows, and the transfers bar
#   sheets    the welcome view and every sheet, filled in
# Usage:
#   scripts/screenshot.sh SET OUTPUT-FOLDER
#   scripts/screenshot.sh OUTPUT.png          the main window, into that file
# CAIRNBOX_BUILD_DIR picks another build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CAIRNBOX_BUILD_DIR:-$root/build}
usage() {
    echo "usage: scripts/screenshot.sh main|sidebar|browser|windows|sheets OUTPUT-FOLDER" >&2
    echo "       scripts/screenshot.sh OUTPUT.png" >&2
    exit 2
}

file=
if [[ $# -eq 1 && $1 == *.png ]]; then
    set=main
    file=$(realpath -m "$1")
    output=$(mktemp -d)
    trap 'rm -rf "$output"' EXIT
elif [[ $# -eq 2 ]]; then
    set=$1
    output=$(realpath -m "$2")
else
    usage
fi

case $set in
main) program=mainwindowshot screen=1000x640 ;;
sidebar) program=sidebarshot screen=1000x640 ;;
browser) program=browsershot screen=1280x800 ;;
windows) program=windowsshot screen=1280x800 ;;
sheets) program=sheetshots screen=1280x800 ;;
*) usage ;;
esac

"$root/scripts/install-deps.sh" --test
"$root/scripts/build.sh" "$build" "$program"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 ${screen}x24" \
    "$root/tests/support/with-services.sh" "$build/tests/screenshot/$program" "$output"
if [[ -n $file ]]; then
    mv "$output/main-window.png" "$file"
fi
