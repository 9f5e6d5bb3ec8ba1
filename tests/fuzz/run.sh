#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan and UBSan) and runs every fuzz target from its
# seed corpus (tests/fuzz/corpus/<name>); new inputs go to a throw-away folder.
#   tests/fuzz/run.sh              a short run of each target (RUNS runs, default 20000, 20 s at most)
#   tests/fuzz/run.sh SECONDS      a campaign: SECONDS of each target
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-}
runs=${RUNS:-20000}
targets=(reply store_file settings_file pec_file)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]/%/_fuzz}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in "${targets[@]}"; do
  mkdir "$work/$name"
  if [ -n "$seconds" ]; then
    limit=(-max_total_time="$seconds")
  else
    limit=(-runs="$runs" -max_total_time=20)  # the file targets write a file per input
  fi
  if ! build/fuzz/${name}_fuzz "${limit[@]}" "$work/$name" "tests/fuzz/corpus/$name" \
    2>"$work/$name.log"; then
    cat "$work/$name.log" >&2
    echo "fuzz target $name FAILED" >&2
    exit 1
  fi
  echo "$name: $(grep -E '^Done' "$work/$name.log")"
done
