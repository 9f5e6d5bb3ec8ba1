#!/usr/bin/env bash
# Runs com_port_check.exe under Wine64 against the simulated controller: the simulator's
# pseudo-terminal is mapped as COM port $COM_PORT in the Wine prefix, and the program talks to
# it through the Windows serial code path (versions of both axes, both step counters).
#
# Needs the native build (simulator) and the win64 build (com_port_check.exe). Environment:
#   ZELT32_SIM      simulator program     (default build/native/zelt32-sim)
#   COM_PORT_CHECK  the Windows program   (default build/win64/com_port_check.exe)
#   WINE            Wine loader           (default /usr/lib/wine/wine64)
#   WINEPREFIX      a prefix to use; without it a throw-away prefix is made and removed
#   COM_PORT        COM number to map     (default 7)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../sim/ready.bash
source "$root/sim/ready.bash"
sim=${ZELT32_SIM:-$root/build/native/zelt32-sim}
exe=${COM_PORT_CHECK:-$root/build/win64/com_port_check.exe}
wine=${WINE:-/usr/lib/wine/wine64}
port=${COM_PORT:-7}

for f in "$sim" "$exe" "$wine"; do
  [ -x "$f" ] || [ -f "$f" ] || { echo "com_port.sh: missing $f" >&2; exit 1; }
done

work=$(mktemp -d)
sim_pid=
own_prefix=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  if [ -n "$own_prefix" ]; then
    WINEPREFIX=$own_prefix "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

export WINEDEBUG=${WINEDEBUG:--all}
if [ -z "${WINEPREFIX:-}" ]; then
  own_prefix=$work/prefix
  export WINEPREFIX=$own_prefix
  # No Mono or Gecko installers: nothing is fetched, the prefix only needs its registry.
  WINEDLLOVERRIDES="mscoree,mshtml=" timeout 300 "$wine" wineboot --init >/dev/null 2>&1
fi
mkdir -p "$WINEPREFIX/dosdevices"

"$sim" --pty "$work/link" --ready-file "$work/ready" >"$work/sim.out" 2>&1 &
sim_pid=$!
sim_wait_ready "$sim_pid" "$work/ready" 20 "$work/sim.out" ||
  { echo "com_port.sh: simulator not ready" >&2; exit 1; }

ln -sfn "$(readlink -f "$work/link")" "$WINEPREFIX/dosdevices/com$port"
echo "com_port.sh: COM$port -> $(readlink "$WINEPREFIX/dosdevices/com$port")"
timeout 180 "$wine" "$exe" "$port" | tr -d '\r'
