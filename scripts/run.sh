#!/usr/bin/env bash
# Sets the machine up, builds the plug-in in every Linux format and starts the Standalone window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
app=$(find build/plugin -type f -name Quarnel -path '*Standalone*' 2>/dev/null | head -1)
if [ -z "$app" ]; then echo "run: the Standalone plug-in is not built yet"; exit 0; fi
exec "$app"
