#!/usr/bin/env bash
# A short night through the 64-bit DLL (short.night): the simulator, left parked with a fast
# pointing rate (tools/host/nights/controller.bash), is the prefix's COM1 through Wine's port
# table (HKLM\Software\Wine\Ports, read when Wine starts), so the automatic search finds it;
# zelt32-host.exe runs the night and its result line must report every step ok, the park ok
# and no error. The search window and the wait box need a display.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=display.bash
source "$here/display.bash"
# shellcheck source=../../sim/ready.bash
source "$here/../../sim/ready.bash"
# shellcheck source=../../tools/host/nights/controller.bash
source "$here/../../tools/host/nights/controller.bash"
zelt_need_display
sim=$ZELT_NATIVE_DIR/zelt32-sim
work=$(mktemp -d "$ZELT_WIN_TMP/night.XXXXXX")
ports='HKLM\Software\Wine\Ports'
# The night writes its settings to the prefix's registry: the scenarios after it get it back.
key='HKCU\Software\ZELT32'
had_key=no
"$WINE" reg export "$key" "$work/settings.reg" /y >/dev/null 2>&1 && had_key=yes
sim_pid=
cleanup() {
  "$WINE" reg delete "$ports" /v COM1 /f >/dev/null 2>&1 || true
  "$WINE" reg delete "$key" /f >/dev/null 2>&1 || true
  if [ "$had_key" = yes ]; then "$WINE" reg import "$work/settings.reg" >/dev/null 2>&1 || true; fi
  # The simulator's line goes last, once Wine has let go of the port.
  timeout 60 "$WINESERVER" -w 2>/dev/null || true
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

night_controller_state "$sim" "$work/sim.state"
"$sim" --pty "$work/link" --state "$work/sim.state" --pace --ready-file "$work/ready" \
  >"$work/sim.out" 2>&1 &
sim_pid=$!
sim_wait_ready "$sim_pid" "$work/ready" 20 "$work/sim.out" ||
  { echo "night.sh: simulator not ready" >&2; exit 1; }
"$WINE" reg add "$ports" /v COM1 /d "$work/link" /f >/dev/null
timeout 60 "$WINESERVER" -w
cd "$ZELT_WIN64_DIR"
status=0
timeout 300 "$WINE" zelt32-host.exe night --check --steps "Z:$here/short.night" | tr -d '\r' |
  tee "$work/night.out" || status=$?
result=$(grep '^night: ' "$work/night.out" || true)
if [ "$status" -ne 0 ] || [[ "$result" != *" steps ok, "* ]] || [[ "$result" == *failed* ]] ||
  [[ "$result" == *"not run"* ]] || [[ "$result" != *", park ok, 0 errors" ]]; then
  echo "night.sh: the night did not succeed: ${result:-no result line}"
  exit 1
fi
