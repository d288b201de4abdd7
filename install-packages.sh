#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; only
# the missing ones, so a prepared machine is left alone.
set -euo pipefail
packages=(cmake ccache g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
          libhpdf-dev qpdf poppler-utils lua5.4 liblua5.4-dev clang libclang-rt-14-dev libjpeg-dev groff-base tzdata
          libcurl4-openssl-dev libsodium-dev qt6-base-dev qt6-translations-l10n libsqlite3-dev sqlite3 libcrypt-dev
          postgresql libpq-dev xvfb xdotool openbox x11-utils libxcb1-dev lld)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
