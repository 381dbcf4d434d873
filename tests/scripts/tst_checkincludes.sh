#!/usr/bin/env bash
# Runs scripts/check-includes.sh on a scratch tree with planted includes: each offence must be
# named with its file and line, and nothing that is allowed may be.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/scripts"
cp "$root/scripts/check-includes.sh" "$scratch/scripts/"

plant() { # file, include line
    mkdir -p "$scratch/$(dirname "$1")"
    printf '%s\n' "$2" >>"$scratch/$1"
}

# Allowed: none of these may be reported.
plant src/core/s3/fine.h '#include "core/error.h"'
plant src/core/s3/fine.h '#include <QString>'
plant src/core/s3/fine.h '#include <QtCore/QObject>'
plant src/core/s3/fine.h '#include <curl/curl.h>'
plant src/core/s3/fine.h '#include <vector>'
plant src/ui/model/fine.h '#include "core/s3/r2client.h"'
plant src/ui/common/fine.h '#include <QColor>'
plant src/ui/browser/fine.h '#include <QtWidgets/QWidget>'
plant src/ui/app/fine.h '#include "ui/browser/browserview.h"'
plant src/main.cpp '#include "ui/app/cairnboxapp.h"'
plant tests/core/tst_fine.cpp '#include "support/motofixture.h"'

# Offences, one a file: each report is the file, line 1 and the reason.
plant src/core/s3/angle.h '#include <core/error.h>'
plant src/ui/browser/angle.h '#include <ui/model/browsermodel.h>'
plant tests/core/tst_angle.cpp '#include <core/error.h>'
plant src/core/s3/climb.h '#include "../error.h"'
plant bench/climb.cpp '#include "../tests/support/motofixture.h"'
plant src/core/net/gui.h '#include <QImage>'
plant src/core/net/guimodule.h '#include <QtGui/QColor>'
plant src/core/net/guilower.h '#include <qpixmap.h>'
plant src/ui/model/widget.h '#include <QWidget>'
plant src/ui/model/widgets.h '#include <QtWidgets>'
plant src/ui/model/pdf.h '#include <QPdfDocument>'
plant src/core/s3/ui.h '#include "ui/model/appmodel.h"'
plant src/ui/model/view.h '#include "ui/common/icons.h"'
plant src/ui/common/area.h '#include "ui/browser/browserview.h"'
plant src/ui/sheets/area.h '#include "ui/sidebar/sidebarview.h"'
plant src/ui/browser/work.h '#include "core/async/runonpool.h"'
plant src/ui/browser/client.h '#include "core/s3/r2client.h"'
plant src/ui/newarea/thing.h '#include "core/error.h"'
expected=$(sort <<'EOF2'
bench/climb.cpp:1: include climbs with "..": ../tests/support/motofixture.h
src/core/net/gui.h:1: core includes <QImage>, a QtGui header
src/core/net/guilower.h:1: core includes <qpixmap.h>, a QtGui header
src/core/net/guimodule.h:1: core includes <QtGui/QColor>, a QtGui header
src/core/s3/angle.h:1: project header in angle brackets: write #include "core/error.h"
src/core/s3/climb.h:1: include climbs with "..": ../error.h
src/core/s3/ui.h:1: core includes the UI
src/ui/browser/angle.h:1: project header in angle brackets: write #include "ui/model/browsermodel.h"
src/ui/browser/client.h:1: a view includes core/s3/r2client.h
src/ui/browser/work.h:1: a view includes core/async/runonpool.h
src/ui/common/area.h:1: ui/common includes ui/browser
src/ui/model/pdf.h:1: ui/model includes <QPdfDocument>, a QtPdf header
src/ui/model/view.h:1: ui/model includes ui/common
src/ui/model/widget.h:1: ui/model includes <QWidget>, a QtWidgets header
src/ui/model/widgets.h:1: ui/model includes <QtWidgets>, a QtWidgets header
src/ui/newarea/thing.h:1: ui/newarea is no known folder: add it to scripts/check-includes.sh
src/ui/sheets/area.h:1: ui/sheets includes ui/sidebar
tests/core/tst_angle.cpp:1: project header in angle brackets: write #include "core/error.h"
EOF2
)

status=0
actual=$("$scratch/scripts/check-includes.sh" 2>/dev/null | sort) || status=$?
if [[ $status -eq 0 ]]; then
    echo "FAIL: the check passed a tree with offences"
    exit 1
fi
if [[ "$actual" != "$expected" ]]; then
    echo "FAIL: the check's report differs (< expected, > reported):"
    diff <(echo "$expected") <(echo "$actual") || true
    exit 1
fi

# The same tree without the offences passes.
find "$scratch" -type f ! -name 'fine.h' ! -name 'tst_fine.cpp' ! -name 'main.cpp' \
    ! -name 'check-includes.sh' -delete
"$scratch/scripts/check-includes.sh" >/dev/null
echo "PASS: every planted offence named, the allowed includes let through"
