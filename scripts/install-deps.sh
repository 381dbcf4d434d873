#!/usr/bin/env bash
# Installs the Debian packages Cairnbox needs that are missing. Quick when nothing is.
#   scripts/install-deps.sh          what building and running the app needs
#   scripts/install-deps.sh --test   also what the tests and benchmarks need
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev libcurl4-openssl-dev
          qcoro-qt6-dev libsecret-1-dev libqt6svg6 qt6-pdf-dev fonts-dejavu-core
          adwaita-icon-theme libicu-dev)
if [[ "${1:-}" == "--test" ]]; then
    packages+=(dbus-daemon dbus gnome-keyring xvfb xauth awscli rclone curl time clang-format)
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
fi
