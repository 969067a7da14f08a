#!/usr/bin/env bash
# Installs every Debian package Quarnel builds and tests with, and the fonts it embeds.
# Idempotent: does nothing when everything is present.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev zlib1g-dev libhpdf-dev libpugixml-dev
  juce-modules-source
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev
  xvfb xauth clang libclang-rt-14-dev llvm locales
  poppler-utils mupdf-tools libxtst-dev openbox
  xdotool imagemagick
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The realtime sanitizer runtime only exists from LLVM 19 on; take it when the archive has it.
if ! dpkg-query -W -f='${Status}' libclang-rt-19-dev 2>/dev/null | grep -q "install ok installed"; then
  if apt-cache show libclang-rt-19-dev >/dev/null 2>&1; then missing+=(libclang-rt-19-dev); fi
fi

# The fonts come from the npm registry. Debian's own installs have no npm; take Debian's package
# then, and leave an npm that is already there (Debian's or another) alone.
if ! command -v npm >/dev/null; then
  echo "setup: no npm command; Debian's npm package will fetch the fonts"
  missing+=(npm)
fi

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all Debian packages present"
fi

# The tests that prove numbers ignore the process locale need locales with a decimal comma and with
# Turkish casing; generated once.
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
for name in fr_FR de_DE tr_TR; do
  if ! locale -a 2>/dev/null | grep -qix "${name}.utf-\?8"; then
    echo "setup: generating the ${name}.UTF-8 locale"
    # localedef exits 1 on mere warnings with the locale written; only a missing locale matters.
    $SUDO localedef -i "$name" -f UTF-8 "${name}.UTF-8" || true
    locale -a 2>/dev/null | grep -qix "${name}.utf-\?8" || echo "setup: ${name}.UTF-8 could not be made; the tests under it will skip"
  fi
done

command -v npm >/dev/null || { echo "setup: npm is needed for the fonts and is still missing"; exit 1; }
scripts/fetch_fonts.sh
