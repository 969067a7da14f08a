#!/usr/bin/env bash
# own_display.sh as the window tests rely on it: the command's exit status comes back, the command
# sees a screen of the size asked on a server that admits only its cookie, programs started together
# get servers of their own, and no server outlives its command, however the command or the script
# ends.
set -uo pipefail
own_display=${1:?usage: own_display_test.sh path/to/own_display.sh}
work=$(mktemp -d "${TMPDIR:-/tmp}/own_display_test.XXXXXX")
trap 'rm -rf "$work"' EXIT
# own_display.sh keeps its cookie and pipe in a folder under TMPDIR: here, to see it removed.
export TMPDIR=$work
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The server's process id, as seen from the command (its sibling, a child of own_display.sh).
server_pid='pgrep -x -P "$PPID" Xvfb'
gone() { ! kill -0 "$1" 2>/dev/null; }
# A process that is gone may still be an unreaped zombie for a moment.
gone_soon() {
  local pid=$1 i
  for ((i = 0; i < 50; i++)); do
    if gone "$pid" || [ "$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1)" = Z ]; then return 0; fi
    sleep 0.1
  done
  return 1
}

# The exit status, and the server stopped whatever it is (the cases side by side: a server takes
# a second or two to start).
statuses=(0 1 7 139)
for status in "${statuses[@]}"; do
  (
    # Bounded: a script that kept its server would wait for it for ever.
    timeout 60 "$own_display" 640x480x24 sh -c "$server_pid >'$work/pid_$status'; exit $status"
    echo $? >"$work/status_$status"
  ) &
done
wait
for status in "${statuses[@]}"; do
  got=$(cat "$work/status_$status")
  [ "$got" = "$status" ] || fail "command exiting $status: own_display exited $got"
  pid=$(cat "$work/pid_$status")
  [ -n "$pid" ] || fail "command exiting $status: no server beside the command"
  [ -n "$pid" ] && ! gone_soon "$pid" && fail "command exiting $status: server $pid still running"
done
left=$(find "$work" -maxdepth 1 -name 'own_display.*')
[ -z "$left" ] || fail "own_display left its folder behind: $left"

# The screen asked for, each on a server of its own even when started at the same moment: each
# holds its display while the others start.
sizes=(640x480 1024x600 1366x768 2700x1000)
for size in "${sizes[@]}"; do
  "$own_display" "${size}x24" sh -c "
    xdpyinfo | sed -n 's/^ *dimensions: *\\([0-9x]*\\) pixels.*/\\1/p' >'$work/size_$size'
    echo \"\$DISPLAY\" >'$work/display_$size'
    sleep 2" &
done
wait
displays=()
for size in "${sizes[@]}"; do
  got=$(cat "$work/size_$size" 2>/dev/null)
  [ "$got" = "$size" ] || fail "screen $size: the command saw '$got'"
  displays+=("$(cat "$work/display_$size" 2>/dev/null)")
done
distinct=$(printf '%s\n' "${displays[@]}" | sort -u | wc -l)
[ "$distinct" = "${#sizes[@]}" ] || fail "started together, they shared displays: ${displays[*]}"

# Only a client with the cookie is let in.
"$own_display" 640x480x24 sh -c 'xdpyinfo >/dev/null 2>&1' || fail "a client with the cookie was refused"
"$own_display" 640x480x24 sh -c 'XAUTHORITY=/dev/null xdpyinfo >/dev/null 2>&1' &&
  fail "a client without the cookie was let in"

# A server that cannot start fails the run without running the command.
"$own_display" 99999999x480x24 touch "$work/ran" 2>"$work/err"
got=$?
[ "$got" != 0 ] || fail "a server that could not start: own_display exited 0"
[ -e "$work/ran" ] && fail "a server that could not start: the command ran"
grep -q "Xvfb did not start" "$work/err" || fail "a server that could not start: not said ($(cat "$work/err"))"

# No command: a usage error, not a run of nothing.
"$own_display" 640x480x24 2>/dev/null
got=$?
[ "$got" = 2 ] || fail "no command: own_display exited $got"

# Ended by a signal (TERM, as a person's ^C or a runner's stop) or killed outright (a timeout's KILL):
# the server and the command end with it.
signals=(TERM KILL)
declare -A script
for signal in "${signals[@]}"; do
  "$own_display" 640x480x24 sh -c "$server_pid >'$work/pid_$signal'; echo \$\$ >'$work/command_$signal'; exec sleep 60" &
  script[$signal]=$!
done
for signal in "${signals[@]}"; do
  for ((i = 0; i < 300; i++)); do [ -s "$work/command_$signal" ] && break; sleep 0.1; done
  kill -s "$signal" "${script[$signal]}"
  wait "${script[$signal]}" 2>/dev/null
  pid=$(cat "$work/pid_$signal" 2>/dev/null)
  command=$(cat "$work/command_$signal" 2>/dev/null)
  if [ -z "$pid" ] || [ -z "$command" ]; then
    fail "$signal: the command did not start"
    continue
  fi
  gone_soon "$pid" || fail "$signal: server $pid still running"
  gone_soon "$command" || fail "$signal: command $command still running"
  kill "$pid" "$command" 2>/dev/null
done

if ((failures)); then
  echo "$failures failed" >&2
  exit 1
fi
echo "own_display: all cases passed"
