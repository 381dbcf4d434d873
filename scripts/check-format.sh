#!/usr/bin/env bash
# Fails when a C++ file under src/, tests/ or bench/ differs from what clang-format (the repo's
# .clang-format) makes of it, and names each such file. Says so and passes where clang-format is
# not installed (scripts/install-deps.sh --test installs it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v clang-format >/dev/null; then
    echo "clang-format is not installed: format check skipped" >&2
    exit 0
fi
cd "$root"
find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z \
    | xargs -0 clang-format --dry-run --Werror
echo "clang-format: no drift"
