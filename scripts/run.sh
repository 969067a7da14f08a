#!/usr/bin/env bash
# Sets the machine up, builds the plug-in in every Linux format, installs the VST3 and the LV2
# where Linux hosts look for them, and starts the Standalone window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
if [ "$(uname)" = Linux ]; then
  # The build keeps its debug info (about 100 MB a bundle); the installed copies are stripped.
  echo "run: installing Quarnel.vst3 into ~/.vst3 and Quarnel.lv2 into ~/.lv2 (stripped, replacing an older copy)"
  cmake --install build --component plugins --prefix "$HOME" --strip >/dev/null
  du -sh "$HOME/.vst3/Quarnel.vst3" "$HOME/.lv2/Quarnel.lv2" | sed 's/^/run: /'
fi
app=$(find build/plugin -type f -name Quarnel -path '*Standalone*' 2>/dev/null | head -1)
if [ -z "$app" ]; then echo "run: the Standalone plug-in is not built yet"; exit 0; fi
echo "run: starting $app"
exec "$app"
