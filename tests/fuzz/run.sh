#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan and UBSan) and runs the reply fuzz target
# briefly from the seed corpus; new inputs go to a throw-away folder. RUNS sets the run count.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${RUNS:-20000}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target reply_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
build/fuzz/reply_fuzz -runs="$runs" "$work/corpus" tests/fuzz/corpus 2>"$work/log" ||
  { cat "$work/log" >&2; exit 1; }
grep -E "^Done" "$work/log"
