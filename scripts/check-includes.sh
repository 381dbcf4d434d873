#!/usr/bin/env bash
# Fails when an include breaks the layering (core ← ui/model ← ui/common ← areas ← ui/app) or
# the include form, and names each offence with its file and line:
#   - core includes anything of ui/;
#   - ui/model includes another ui/ folder;
#   - ui/common includes an area or ui/app;
#   - an area folder includes another area or ui/app;
#   - a view (ui/common or an area) includes core/async/ or core/s3/r2client.h: that work
#     belongs in a model;
#   - core or ui/model includes a header of Qt Gui, Qt Widgets or a Qt module built on them
#     (these two are headless and link Qt Core only);
#   - anywhere in src/, tests/ or bench/: a project header in angle brackets (<core/…>, <ui/…>),
#     or an include path that climbs with "..": project headers are "core/…" or "ui/…" from
#     src/ (tests also "support/…" from tests/).
# A folder under src/ui/ that is none of these fails too, so a new area is added here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

areas="about browser help onboarding settings sheets sidebar transfers"
gui_modules="QtGui QtWidgets QtOpenGL QtOpenGLWidgets QtPdf QtPdfWidgets QtPrintSupport QtSvg
             QtSvgWidgets"

# Every header name of those modules, one "Module Header" a line, from Qt's own include folder.
qt_headers=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || true)
if [[ ! -d $qt_headers/QtGui ]]; then
    echo "Qt's headers are not found (qtpaths6 --query QT_INSTALL_HEADERS): scripts/install-deps.sh" >&2
    exit 1
fi
gui_list=$(mktemp)
trap 'rm -f "$gui_list"' EXIT
for module in $gui_modules; do
    [[ -d $qt_headers/$module ]] || continue
    find "$qt_headers/$module" -maxdepth 1 -type f -printf "$module %f\n"
done >"$gui_list"

find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z \
    | xargs -0 grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' \
    | awk -v areas="$areas" -v modules="$gui_modules" '
    BEGIN {
        n = split(areas, list, " ")
        for (i = 1; i <= n; i++) area[list[i]] = 1
        n = split(modules, list, " ")
        for (i = 1; i <= n; i++) guiModule[list[i]] = 1
        failed = 0
    }
    function report(why) {
        print file ":" line ": " why
        failed = 1
    }
    FILENAME == ARGV[1] { guiHeader[$2] = $1; next } # the header list: Module Header
    {
        # file:line:#include "target" or <target>
        file = $0; sub(/:.*/, "", file)
        rest = substr($0, length(file) + 2)
        line = rest; sub(/:.*/, "", line)
        directive = substr(rest, length(line) + 2)
        target = directive; sub(/^[^"<]*["<]/, "", target); sub(/[">].*/, "", target)
        angle = directive ~ /^[^"<]*</

        if (target ~ /(^|\/)\.\.(\/|$)/) {
            report("include climbs with \"..\": " target)
            next
        }
        if (angle && target ~ /^(core|ui)\//) {
            report("project header in angle brackets: write #include \"" target "\"")
            next
        }

        split(file, at, "/")             # src, core|ui, folder, ...
        if (at[1] != "src" || (at[2] != "core" && at[2] != "ui")) next # main.cpp takes anything
        headless = at[2] == "core" ? "core" : at[3] == "model" ? "ui/model" : ""
        if (angle) {
            if (headless != "") {
                module = target; sub(/\/.*/, "", module)
                if (module in guiModule)
                    report(headless " includes <" target ">, a " module " header")
                else if (module == target && (target in guiHeader))
                    report(headless " includes <" target ">, a " guiHeader[target] " header")
            }
            next
        }

        to = ""
        if (target ~ /^ui\/[^\/]+\//) { split(target, t, "/"); to = t[2] }

        if (at[2] == "core") {
            if (target ~ /^ui\//) report("core includes the UI")
            next
        }
        from = at[3]
        if (from == "app") next
        if (from == "model") {
            if (to != "" && to != "model") report("ui/model includes ui/" to)
            next
        }
        if (from != "common" && !(from in area)) {
            if (!(file in unknown)) {
                unknown[file] = 1
                report("ui/" from " is no known folder: add it to scripts/check-includes.sh")
            }
            next
        }
        if (to == "app" || (to in area && to != from))
            report("ui/" from " includes ui/" to)
        else if (target ~ /^core\/async\// || target == "core/s3/r2client.h")
            report("a view includes " target)
    }
    END {
        if (failed) {
            print "Includes break the layering or the include form (see HACKING.md)" > "/dev/stderr"
            exit 1
        }
        print "includes: the layering and the include form hold"
    }' "$gui_list" -
