#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the set-up program.
#   ./run.sh [--port NAME] [--ref-port NAME]   (other arguments go to the program; ./run.sh --help)
# The build is quiet: its output goes to build/run-build.log and is shown only when it fails.
#
# Without --port there is no meter to talk to, so it starts the simulated meter (deln-sim, with
# a reference meter too) on pseudo-terminals and opens the program on them: F1 then fills the
# window. The simulator stops when the program ends. With --port NAME the program runs on that
# port only (a real meter; serial ports need membership of the dialout group).
#
# With --calibration (and no --port) the simulated meters sit on the simulator's calibration
# stand (deln-sim --stand): its station lines show in the terminal beside the program, and its
# commands (flow M/S, next) can be written to the named pipe whose path it prints.
#
# Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) it starts a virtual one with Xvfb,
# saves a screenshot of the window once it is up and prints the file's path; the program then
# runs on until Ctrl+C. Set DELN_SCREENSHOT to choose the file, and DELN_EXIT_AFTER_SCREENSHOT=1
# to stop the program right after the screenshot.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  cat <<'EOF'
Usage: ./run.sh [--port NAME] [--ref-port NAME] [program options]

Installs the missing Debian packages, builds the release preset and starts deln-setup.
  --port NAME      the device's serial port (a real meter; serial ports need membership of
                   the dialout group); the program then runs on that port only
  --ref-port NAME  the reference meter's serial port
Without --port it starts the simulated meter deln-sim, with a reference meter, on
pseudo-terminals and opens the program on them: F1 then fills the window. The simulator stops
when the program ends. With --calibration (and no --port) the simulated meters sit on the
simulator's calibration stand; its commands go to the named pipe whose path it prints.

Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) it starts a virtual one with Xvfb,
saves a screenshot of the window once it is up and prints the file's path.
  DELN_SCREENSHOT=FILE          where the screenshot goes
                                (default build/deln-setup-screenshot.png)
  DELN_EXIT_AFTER_SCREENSHOT=1  stop the program right after the screenshot

The program's own options follow.

EOF
}

# --help and --version need neither a meter nor a display.
port_given=0
calibration=0
info=""
for arg in "$@"; do
  case "$arg" in
    -h|--help|--help-all) info=help ;;
    -v|--version) info=version ;;
    --port|--port=*) port_given=1 ;;
    --calibration) calibration=1 ;;
  esac
done
if [ "$info" = help ]; then
  usage
fi

# The build says nothing unless it fails.
./scripts/install-deps
mkdir -p build
build_log="$PWD/build/run-build.log"
if [ -z "$info" ]; then
  echo "Building the release preset (log: $build_log)"
fi
if ! { cmake --preset release && cmake --build --preset release; } >"$build_log" 2>&1; then
  cat "$build_log" >&2
  echo "The build failed; its log: $build_log" >&2
  exit 1
fi

program="$PWD/build/release/app/deln-setup"
simulator="$PWD/build/release/sim/deln-sim"

if [ -n "$info" ]; then
  exec "$program" "$@"
fi

workdir="$(mktemp -d)"
xvfb_pid=""
program_pid=""
sim_pid=""
tail_pid=""
stop() {  # stop PID: ends a process of ours and waits for it
  if [ -n "$1" ] && kill -0 "$1" 2>/dev/null; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
cleanup() {
  stop "$program_pid"
  stop "$tail_pid"
  stop "$sim_pid"
  stop "$xvfb_pid"
  rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

program_args=()
if [ "$port_given" = 0 ]; then
  sim_args=(--reference)
  sim_input=/dev/null
  exec 5>"$workdir/sim.log"
  if [ "$calibration" = 1 ]; then
    sim_args+=(--stand)
    # A stand command it does not take is said on this script's standard error. Duplicated, not
    # reopened: opening /dev/stderr anew would truncate a log file that standard error goes to.
    exec 5>&2
    # The stand reads its commands from a named pipe that this script holds open, so a writer
    # that comes and goes does not end them.
    sim_input="$workdir/stand"
    mkfifo "$sim_input"
    exec 4<>"$sim_input"
  fi
  "$simulator" "${sim_args[@]}" <"$sim_input" >"$workdir/sim.out" 2>&5 4>&- 5>&- &
  sim_pid=$!
  exec 5>&-
  # It prints the paths to open once its pseudo-terminals are ready.
  for _ in $(seq 1 100); do
    grep -q '^reference: ' "$workdir/sim.out" && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  device="$(sed -n 's/^device: //p' "$workdir/sim.out")"
  reference="$(sed -n 's/^reference: //p' "$workdir/sim.out")"
  if [ -z "$device" ] || [ -z "$reference" ]; then
    [ -f "$workdir/sim.log" ] && cat "$workdir/sim.log" >&2
    echo "The simulated meter did not start" >&2
    exit 1
  fi
  echo "no --port given: using the simulated meter on $device (reference meter on $reference)"
  if [ "$calibration" = 1 ]; then
    echo "calibration stand: at each station below, once the line has settled (3 s), press Ctrl+G in the program; after five points, Ctrl+E"
    echo "stand commands: echo next > $sim_input (or: echo 'flow 7.5' > $sim_input)"
    # The station lines as the stand moves.
    tail -n +3 -f --pid="$sim_pid" "$workdir/sim.out" &
    tail_pid=$!
  fi
  # The user's own --ref-port comes later and wins.
  program_args=(--port "$device" --ref-port "$reference")
fi
program_args+=("$@")

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  status=0
  "$program" "${program_args[@]}" || status=$?
  exit "$status"
fi

# Xvfb picks a free display number and writes it once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$workdir/display" 2>"$workdir/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$workdir/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$workdir/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$workdir/display" ] || { echo "Xvfb did not report its display" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' < "$workdir/display")"
echo "No display found: started a virtual one (Xvfb) on $DISPLAY."

"$program" "${program_args[@]}" &
program_pid=$!

# Wait for a window of the program (the main window, or the box saying a port would not open).
if command -v xwininfo >/dev/null 2>&1; then
  for _ in $(seq 1 150); do
    # Its windows carry the class "deln-setup" in every language.
    xwininfo -root -tree 2>/dev/null | grep -q '("deln-setup"' && break
    kill -0 "$program_pid" 2>/dev/null || { echo "The program ended before its window came up" >&2; exit 1; }
    sleep 0.2
  done
  sleep 1  # let it finish painting
else
  sleep 4  # no xwininfo (package x11-utils) to ask the display: give it time to come up
fi
kill -0 "$program_pid" 2>/dev/null || { echo "The program ended before its window came up" >&2; exit 1; }

shot="${DELN_SCREENSHOT:-$PWD/build/deln-setup-screenshot.png}"
mkdir -p "$(dirname "$shot")"
import -window root "$workdir/screen.png"
convert "$workdir/screen.png" -trim +repage "$shot"
echo "Screenshot of the window: $shot"

if [ "${DELN_EXIT_AFTER_SCREENSHOT:-0}" = "1" ]; then
  exit 0
fi
echo "The program runs on the virtual display $DISPLAY; stop it with Ctrl+C."
wait "$program_pid" || true
program_pid=""
