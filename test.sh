#!/usr/bin/env bash
# Runs each fuzz target for a few seconds, checks that the README's run command brings the window
# up, runs the unit tests of the plain code built for Windows under Wine, then builds the project
# with the sanitizers and runs every test, with a PostgreSQL server of its own for the journal on
# a server (scripts/start-test-postgres).
# On a fresh machine it first installs the Debian packages it needs (scripts/install-deps).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps

# No program source over 400 lines, no function over 60 that is not a table.
python3 ./scripts/check-sizes

# Every libFuzzer target for a short, bounded time (a long run: fuzz/README.md).
./fuzz/run.sh --time 10

# ./run.sh without a display, as on a fresh machine: it must save a screenshot of the window.
# The screenshot is trimmed to what was drawn: the main window gives a picture of its size (its
# form is 424 x 294), an empty screen a speck, an error box alone a low strip.
check_run() {  # check_run NAME [run.sh arguments...]
  local shot="$PWD/build/run-check/$1.png"
  shift
  mkdir -p "$(dirname "$shot")"
  rm -f "$shot"
  env -u DISPLAY -u WAYLAND_DISPLAY DELN_SCREENSHOT="$shot" DELN_EXIT_AFTER_SCREENSHOT=1 \
    ./run.sh "$@"
  local size
  size="$(identify -format '%w %h' "$shot" 2>/dev/null || true)"
  read -r width height <<<"${size:-0 0}"
  if [ "$width" -lt 300 ] || [ "$height" -lt 250 ]; then
    echo "./run.sh $*: no screenshot of the window (${size:-no image} in $shot)" >&2
    return 1
  fi
  echo "./run.sh $*: screenshot of the window, ${width}x${height}: $shot"
}
check_run plain
check_run calibration --calibration

# The Debian package of the release build above: its desktop entry and AppStream metadata
# validated.
./packaging/build-deb release

# The plain libraries and their unit tests cross-built for Windows and run under Wine
# (docs/windows.md).
./scripts/test-windows-core

# The window and deln-cli for Windows under Wine (scripts/test-windows: their tests, the window
# against the simulated meter, deln-cli, the installer) are run by hand for now: the installer's
# Start-menu entry is not yet made under this Wine (docs/windows.md).
echo "test.sh: the Windows window and installer were not tested here; run ./scripts/test-windows (docs/windows.md)"

# The tests last, so their summary closes the output; the shared-journal tests against a
# throw-away PostgreSQL server that stops with them.
cmake --preset debug
cmake --build --preset debug
./scripts/start-test-postgres -- ctest --preset debug "$@"
