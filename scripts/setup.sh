#!/usr/bin/env bash
# Installs what building and testing Tavro needs on a Debian machine:
# system packages with apt (through sudo when not root), npm 11 globally when
# the installed npm is older, and the page's npm packages with `npm ci`. Does
# nothing that is already done.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  nlohmann-json3-dev libsodium-dev libbrotli-dev libcurl4-openssl-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev minisign openssl python3
  xvfb xauth xdotool xclip xdg-utils imagemagick webkit2gtk-driver chromium dbus-daemon poppler-utils
  fonts-dejavu-core
)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# The page's build tools need npm 11 (older ones, such as Debian 12's npm 9,
# cannot install them).
if [ "$(npm --version | cut -d. -f1)" -lt 11 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "npm $(npm --version) is too old for the page's build tools: installing npm 11 globally (npm install -g npm@11)"
  $sudo npm install -g npm@11 --no-audit --no-fund
fi

# npm packages: reinstall only when the lock file or the patches applied to
# installed packages (patches/, by patch-package after install) changed since
# the last run.
stamp=node_modules/.tavro-lock-stamp
wanted=$(cat package-lock.json patches/*.patch | sha256sum)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$wanted" ]; then
  npm ci --no-audit --no-fund
  echo "$wanted" > "$stamp"
fi
