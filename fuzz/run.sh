#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for a bounded time.
#   fuzz/run.sh [--time SECONDS] [TARGET...]      (default: 10 seconds, every target)
# A target starts from its seeds in fuzz/corpus/TARGET; inputs it finds go to
# build/fuzz/corpus/TARGET (kept for the next run, never into the repository), an input that
# breaks it to build/fuzz/findings/TARGET/. Exits non-zero when a target finds anything.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=10
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds="$2"; shift 2 ;;
    --time=*) seconds="${1#--time=}"; shift ;;
    -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ "${#targets[@]}" -eq 0 ]; then
  targets=(fuzz_reply fuzz_param_write fuzz_numtext fuzz_model fuzz_analysis fuzz_config_load
    fuzz_verify_journal)
fi

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DDELN_BUILD_FUZZ=ON -DDELN_BUILD_APP=OFF -DDELN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  log="$build/$t.log"
  echo "== $t: $seconds s"
  # One job, one process: the machine has two cores and the build may share them.
  if "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "fuzz/corpus/$t" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    echo "$t: ${runs:-?} inputs in $seconds s, no finding (corpus $(find "$corpus" -type f | wc -l) files)"
  else
    status=1
    tail -n 40 "$log"
    echo "$t: FINDING, inputs in $findings (log $log)"
  fi
done
exit "$status"
