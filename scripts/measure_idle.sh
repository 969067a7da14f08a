#!/usr/bin/env bash
# The Standalone's CPU at rest: starts the built Standalone in a virtual screen of its own (Xvfb,
# software rendering, with openbox as window manager), lets it settle, and prints the share of one
# core its process took over a measured span, window open and then minimised. No sound plays (no
# sound card is needed); the settings are a fresh home's, so the user's own stay untouched.
#
#   scripts/measure_idle.sh [seconds]        (default 20; after a build of build/)
#
# Environment: QRN_STANDALONE (the binary; default the build's), QRN_SCREEN (default 1920x1080).
# Minimising needs xdotool; without it only the open window is measured.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
app=${QRN_STANDALONE:-build/plugin/Quarnel_artefacts/RelWithDebInfo/Standalone/Quarnel}
screen=${QRN_SCREEN:-1920x1080}
[ -x "$app" ] || { echo "measure_idle: no Standalone at $app (build it first)"; exit 1; }
command -v Xvfb >/dev/null || { echo "measure_idle: Xvfb missing (scripts/setup.sh installs it)"; exit 1; }

home=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

# A display number of its own.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
if command -v openbox >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
fi
HOME="$home" XDG_CONFIG_HOME="$home/.config" "$app" >/dev/null 2>&1 &
app_pid=$!
pids+=("$app_pid")

# Process time (user and system) in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
share() {
  local before after
  before=$(ticks)
  sleep "$seconds"
  after=$(ticks)
  awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "%.2f %% of a core (%.2f s of process time in %d s)\n", 100 * t / hz / s, t / hz, s }'
}

sleep 8  # the window opens, the worker answers, the first paints end
echo "measure_idle: Standalone at rest, window open ($screen): $(share)"
if command -v xdotool >/dev/null; then
  window=$(xdotool search --sync --pid "$app_pid" --onlyvisible 2>/dev/null | head -1 || true)
  if [ -n "$window" ]; then
    xdotool windowminimize "$window"
    sleep 2
    echo "measure_idle: Standalone at rest, minimised: $(share)"
  fi
fi
