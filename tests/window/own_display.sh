#!/usr/bin/env bash
# Runs a command on a virtual X server of its own and passes on its exit status:
#   own_display.sh WIDTHxHEIGHTxDEPTH command [argument...]
# Xvfb picks a free display number itself (-displayfd) and says which once it accepts connections,
# so programs started at the same moment never race for a number or share a screen (xvfb-run -a
# picks a number by looking for a free one first, and two started together can pick the same one).
# As under xvfb-run, the server admits only clients holding its cookie (XAUTHORITY, which a window
# manager or xdotool started by the command inherits) and listens on no TCP port. The server is
# stopped whatever the command's outcome; were this script killed outright (a test's timeout), the
# server and the command die with it.
set -uo pipefail

if (($# < 2)); then
  echo "usage: own_display.sh WIDTHxHEIGHTxDEPTH command [argument...]" >&2
  exit 2
fi
screen=$1
shift

dir=$(mktemp -d "${TMPDIR:-/tmp}/own_display.XXXXXX") || exit 1
server=
stop() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap stop EXIT
# A signal ends the script through its EXIT trap, which stops the server.
trap 'exit 143' TERM
trap 'exit 129' HUP
trap 'exit 130' INT

# The server takes every cookie in its file whatever display it names; a client looks its own up by
# display number, known only once the server has picked it, and added then.
cookie=$(mcookie) || exit 1
: >"$dir/auth"
if ! xauth -q -f "$dir/auth" add :0 . "$cookie"; then
  echo "own_display: xauth could not write the server's cookie" >&2
  exit 1
fi
mkfifo "$dir/ready" || exit 1
setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -auth "$dir/auth" \
  3>"$dir/ready" 2>"$dir/server.log" &
server=$!
# The number comes once the server accepts connections; a server that fails to start closes the
# pipe without one.
number=
read -r -t 30 number <"$dir/ready"
if ! [[ $number =~ ^[0-9]+$ ]]; then
  echo "own_display: Xvfb did not start:" >&2
  cat "$dir/server.log" >&2
  exit 1
fi
if ! xauth -q -f "$dir/auth" add ":$number" . "$cookie"; then
  echo "own_display: xauth could not write the cookie for :$number" >&2
  exit 1
fi

# The command ends with this script, however it ends (the server too, once stopped or orphaned).
DISPLAY=":$number" XAUTHORITY="$dir/auth" setpriv --pdeathsig TERM -- "$@" &
# Waited for in the background, so that a signal to this script is handled at once.
wait $!
status=$?
exit "$status"
