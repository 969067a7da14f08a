#!/usr/bin/env bash
# Makes the user's guide's pictures (docs/pictures/*.png) from the built Standalone: starts it in a
# virtual screen of its own (Xvfb, openbox) with a fresh home, drives it with xdotool to each view
# and keeps a screenshot of the window. Run it again after the interface changes; it replaces the
# pictures and touches nothing of the user's (settings, projects, sound).
#
#   scripts/make_pictures.sh            (after a build of build/)
#
# Environment: QRN_STANDALONE (the binary; default the build's), QRN_DISPLAY (the first X display
# number tried; default 190). The clicks are places in a 1280 x 860 window at 100 % zoom, which the
# script sets in the fresh home's settings: a change of the layout may move them.
set -euo pipefail
cd "$(dirname "$0")/.."
app=${QRN_STANDALONE:-build/plugin/Quarnel_artefacts/RelWithDebInfo/Standalone/Quarnel}
out=docs/pictures
[ -x "$app" ] || { echo "make_pictures: no Standalone at $app (build it first)"; exit 1; }
for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "make_pictures: $tool missing (scripts/setup.sh installs it)"; exit 1; }
done
mkdir -p "$out"

home=$(mktemp -d)
pids=()
app_pid=
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

# A display number of its own, the first free one from QRN_DISPLAY (default 190).
display=${QRN_DISPLAY:-190}
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1440x960x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)

window=
start() { # starts the Standalone on the fresh home and finds its window, placed at the screen's corner
  HOME="$home" "$app" >/dev/null 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -1 || true)
  [ -n "$window" ] || { echo "make_pictures: the Standalone showed no window"; exit 1; }
  sleep 3 # the first paints, the switch frequencies
  xdotool windowmove "$window" 0 0
  sleep 1.5
}
stop() { # closes the window as a user does, so that the Standalone keeps its settings
  xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || return 0; sleep 0.1; done
  echo "make_pictures: the Standalone did not close"
  exit 1
}
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep "${3:-0.8}"; }
shot() { # docs/pictures/<name>.png: the window (with a menu or dialog over it), or a part of it
  local X Y WIDTH HEIGHT part
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  part=${2:-${WIDTH}x${HEIGHT}+0+0}
  # The pointer off the window, so that no hover or readout shows, unless the picture wants it.
  [ "${3:-}" = pointer ] || xdotool mousemove 1439 959
  sleep 0.8
  import -window root -crop "${part%%+*}+$((X + $(cut -d+ -f2 <<<"$part")))+$((Y + $(cut -d+ -f3 <<<"$part")))" \
    +repage -colors 256 "PNG8:$out/$1.png"
  echo "make_pictures: $out/$1.png ($(du -k "$out/$1.png" | cut -f1) KB)"
}
drag() { # a vertical drag from a place in the window, by dy pixels (up is negative)
  xdotool mousemove --window "$window" "$1" "$2" mousedown 1
  for _ in 1 2 3 4 5; do sleep 0.05; xdotool mousemove_relative -- 0 $(($3 / 5)); done
  xdotool mouseup 1
  sleep 0.5
}
menu() { click 1256 60; click "$1" "$2" 1.5; } # an entry of the main menu, by its place
settings() { # the interface's settings file of the fresh home: language, views, size
  mkdir -p "$home/.config/Orvell"
  cat >"$home/.config/Orvell/QRN.settings" <<EOF
{"format": 1, "language": "$1", "zoom": 100, "width": 1280, "height": 860,
 "views": {"controls": true, "response": true, "schematic": $2}, "schematicShare": 0.5}
EOF
}

# As a new user meets it: French, a fresh home, the input muted.
settings fr false
start
shot first-start
stop

# Then in English, with the three views.
settings en true
start
click 1217 51 1.5 # "Unmute the input": the notice goes
drag 248 244 -60  # HIGH LEVEL up, MID LEVEL down, LOW BOOST up: a curve worth showing
drag 572 244 50
drag 791 244 -90
shot window
shot controls 1288x290+0+84
click 1085 398 # the phase layer, and the readout under the pointer
xdotool mousemove --window "$window" 700 470
shot response 1288x232+0+376 pointer
click 1085 398
click 290 60 # the circuit menu
shot circuits-menu 720x340+0+0
xdotool key Escape
click 607 60 # the source-and-load menu
shot source-load 820x310+0+0
xdotool key Escape
click 460 60              # the snapshot panel: two snapshots, the first recalled
click 62 347; xdotool key Return
drag 364 244 40
click 62 347; xdotool type --delay 30 "Softer highs"; xdotool key Return
click 80 143
shot snapshots 1288x290+0+84
click 460 60
click 505 873; click 640 873 1.5 # the schematic view alone
shot schematic
click 483 246 # R1's value editor, a value typed and heard before it is applied
xdotool key ctrl+a; xdotool type --delay 40 "6k2"
shot value-editor 440x220+430+205
xdotool key Return
click 850 616 # the title block's title
xdotool type --delay 30 "Studio equaliser"; xdotool key Return
click 1256 60 # the main menu
shot main-menu 600x560+688+0
click 1134 178 2 # "Export the technical documentation…"
shot dossier-dialog 620x520+334+190
click 893 675 3 # Save; without a PDF viewer an alert says where the file is
click 643 520
menu 1074 494 # "Preferences…"
shot preferences 580x520+354+204
xdotool key Escape
menu 1080 466 # "Audio settings…"
shot audio-settings 580x310+354+308
xdotool key Escape
stop
echo "make_pictures: done"
