#!/usr/bin/env bash
# Fails when an include in src/ crosses the layering (core ← ui/model ← ui/common ← areas ←
# ui/app) and names each offence with its file and line:
#   - core includes anything of ui/;
#   - ui/model includes another ui/ folder;
#   - ui/common includes an area or ui/app;
#   - an area folder includes another area or ui/app;
#   - a view (ui/common or an area) includes core/async/ or core/s3/r2client.h: that work
#     belongs in a model.
# A folder under src/ui/ that is none of these fails too, so a new area is added here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

areas="about browser help onboarding settings sheets sidebar transfers"

find src/core src/ui -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z \
    | xargs -0 grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
    | awk -v areas="$areas" '
    BEGIN {
        n = split(areas, list, " ")
        for (i = 1; i <= n; i++) area[list[i]] = 1
        failed = 0
    }
    function report(why) {
        print file ":" line ": " why
        failed = 1
    }
    {
        # file:line:#include "target"
        file = $0; sub(/:.*/, "", file)
        rest = substr($0, length(file) + 2)
        line = rest; sub(/:.*/, "", line)
        target = rest; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)

        split(file, at, "/")             # src, core|ui, folder, ...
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
            print "Includes cross the layering (see HACKING.md)" > "/dev/stderr"
            exit 1
        }
        print "includes: the layering holds"
    }'
