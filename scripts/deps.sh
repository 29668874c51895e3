#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the application need.
# Idempotent: quiet when everything is present, `apt-get update` only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache lld pkg-config git
  clang-16 libclang-rt-16-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-translations-l10n
  qcoro-qt6-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-connectivity-dev qt6-multimedia-dev qt6-image-formats-plugins
  libzxing-dev librlottie-dev libavahi-client-dev
  libgl-dev libxkbcommon-dev
  fontconfig
  libssl-dev libsodium-dev
  libsqlite3-dev libsqlitecpp-dev
  libfribidi-dev
  xvfb xauth xdotool x11-apps libxdamage-dev libxtst-dev
  avahi-daemon dbus-daemon iproute2
  at-spi2-core libatspi2.0-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
