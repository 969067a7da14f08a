#!/usr/bin/env bash
# Fetches the six embedded TrueType fonts (OFL) from the npm registry at pinned versions
# and checks each against its known digest. Does nothing when they are all present and good.
set -euo pipefail
cd "$(dirname "$0")/.."
dest=resources/fonts
mkdir -p "$dest"

# file  package@version  path-in-package  sha256
fonts=(
  "Jost-Regular.ttf jost@0.4.2 400Regular/Jost_400Regular.ttf 5a2728ff94598c006a0f262d367216598076dc269fe20f78044843ef08b3842f"
  "Jost-Medium.ttf jost@0.4.2 500Medium/Jost_500Medium.ttf 07aebfbb345c3e5faca53cdc2cdb09bfae3cd696358a79d153060625129ef580"
  "IBMPlexMono-Regular.ttf ibm-plex-mono@0.4.1 400Regular/IBMPlexMono_400Regular.ttf ab08018ccd276b79fb2c636bb95b9c543598f9d50505fe92506fcb4dae7810cd"
  "IBMPlexMono-Medium.ttf ibm-plex-mono@0.4.1 500Medium/IBMPlexMono_500Medium.ttf 8ae925744d53758b67a77ea35c2fc46d7b688c7d8c04da3b579902bed0ca0e17"
  "CourierPrime-Regular.ttf courier-prime@0.4.1 400Regular/CourierPrime_400Regular.ttf b4da920fa50d874bce2cab0517e4732384a6eef8fe7e1e653d2befcb8aac1aa6"
  "CourierPrime-Bold.ttf courier-prime@0.4.1 700Bold/CourierPrime_700Bold.ttf 1170ca4279b38da20d390544636462ff1c76d744b15fe5db43568424d5690f8f"
)

good() { [ -f "$1" ] && [ "$(sha256sum "$1" | cut -d' ' -f1)" = "$2" ]; }

work=""
trap '[ -n "$work" ] && rm -rf "$work"' EXIT
for line in "${fonts[@]}"; do
  read -r file pkg inner sum <<<"$line"
  good "$dest/$file" "$sum" && continue
  [ -z "$work" ] && work=$(mktemp -d)
  tarball=$(ls "$work"/expo-google-fonts-"${pkg%@*}"-*.tgz 2>/dev/null || true)
  if [ -z "$tarball" ]; then
    echo "fonts: fetching @expo-google-fonts/$pkg"
    (cd "$work" && npm pack --silent "@expo-google-fonts/$pkg" >/dev/null)
    tarball=$(ls "$work"/expo-google-fonts-"${pkg%@*}"-*.tgz)
  fi
  tar xzf "$tarball" -C "$work" "package/$inner"
  cp "$work/package/$inner" "$dest/$file"
  good "$dest/$file" "$sum" || { echo "fonts: $file does not match its digest"; rm -f "$dest/$file"; exit 1; }
  echo "fonts: $file ok"
done
