#!/usr/bin/env bash
# The connect scenario through the 64-bit DLL: the simulator's pseudo-terminal is mapped as a
# COM port in the prefix's dosdevices, and zelt32-host.exe connects on that port, polls for
# three seconds and closes. The start-up shows its wait box: the scenario needs a display.
set -euo pipefail
# shellcheck source=display.bash
source "$(dirname "$0")/display.bash"
# shellcheck source=../../sim/ready.bash
source "$(dirname "$0")/../../sim/ready.bash"
zelt_need_display
sim=$ZELT_NATIVE_DIR/zelt32-sim
port=${COM_PORT:-7}
work=$(mktemp -d "$ZELT_WIN_TMP/connect.XXXXXX")
"$sim" --pty "$work/link" --ready-file "$work/ready" >"$work/sim.out" 2>&1 &
sim_pid=$!
cleanup() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  rm -f "$WINEPREFIX/dosdevices/com$port"
}
trap cleanup EXIT
sim_wait_ready "$sim_pid" "$work/ready" 20 "$work/sim.out" ||
  { echo "connect.sh: simulator not ready" >&2; exit 1; }
mkdir -p "$WINEPREFIX/dosdevices"
ln -sfn "$(readlink -f "$work/link")" "$WINEPREFIX/dosdevices/com$port"
cd "$ZELT_WIN64_DIR"
timeout 180 "$WINE" zelt32-host.exe connect --check --seconds 3 --port "$port" | tr -d '\r'
