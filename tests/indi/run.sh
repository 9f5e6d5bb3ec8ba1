#!/usr/bin/env bash
# The INDI driver indi_zelt32 end to end: the controller simulator on a pty (with --state and an
# order log), indiserver with the driver, and the INDI command-line clients. Connects, slews to
# two targets on a German mount (the second one flips the tube to the other side of the pier),
# reads the position back, guides 2000 ms east, parks, restarts driver and simulator, finds the
# mount parked and unparks. Prints the time each step took.
#
# indiserver 1.9.9 cannot be told to listen on one address only, so the whole test runs in a
# private network namespace (unshare -rn) whose only interface is the loopback one. Every process
# started here is killed at exit.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../sim/ready.bash
source "$root/sim/ready.bash"
build=${ZELT_BUILD_DIR:-$root/build/native}

skip() {
  echo "indi tier: skipped ($1)"
  exit 0
}
for tool in indiserver indi_setprop indi_getprop indi_eval python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup installs indi-bin)"
done
[ -x "$build/indi_zelt32" ] || skip "$build/indi_zelt32 was not built (libindi-dev missing?)"
[ -x "$build/zelt32-sim" ] || skip "$build/zelt32-sim was not built"
if [ -z "${ZELT_INDI_NAMESPACE:-}" ]; then
  command -v unshare >/dev/null && unshare -rn true 2>/dev/null ||
    skip "no private network namespace (unshare -rn) to keep indiserver on loopback"
  exec env ZELT_INDI_NAMESPACE=1 unshare -rn "$0" "$@"
fi
ip link set lo up 2>/dev/null || skip "the loopback interface of the namespace cannot be brought up"

work=$(mktemp -d)
pids=()
cleanup() {
  local status=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "$status" -ne 0 ] && [ -f "$work/indiserver.log" ]; then
    echo "--- indiserver log (last lines)"
    tail -n 40 "$work/indiserver.log"
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT INT TERM

export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DOCUMENTS_DIR ZELT32_PORTS_DIR ZELT32_UI_SCRIPT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
dev=ZELT32
failures=0

now() { date +%s.%N; }
started=$(now)
step_start=$started
step() {
  local t
  t=$(now)
  printf '  %-44s %6.2f s\n' "$1" "$(python3 -c "print($t - $step_start)")"
  step_start=$t
}
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
setp() { indi_setprop -p "$port" -t 5 "$@" >/dev/null; }
getp() { indi_getprop -p "$port" -t 3 -1 "$dev.$1"; }
waitfor() {  # seconds expression
  indi_eval -p "$port" -t "$1" -w "$2" >/dev/null 2>&1
}

start_sim() {
  "$build/zelt32-sim" --pty "$work/tty" --state "$work/sim.state" \
    --order-log "$work/orders.log" --ready-file "$work/sim.ready" >"$work/sim.out" 2>&1 &
  sim_pid=$!
  pids+=("$sim_pid")
  sim_wait_ready "$sim_pid" "$work/sim.ready" 5 "$work/sim.out" && return
  fail "the simulator did not start"
  exit 1
}
start_server() {
  indiserver -v -r 0 -p "$port" -u "$work/indiserver.sock" "$build/indi_zelt32" \
    >>"$work/indiserver.log" 2>&1 &
  server_pid=$!
  pids+=("$server_pid")
  for _ in $(seq 100); do
    indi_getprop -p "$port" -t 1 "$dev.CONNECTION.CONNECT" >/dev/null 2>&1 && return
    sleep 0.1
  done
  fail "indiserver with indi_zelt32 did not start"
  exit 1
}
stop() {  # pid
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
connect() {
  setp "$dev.DEVICE_PORT.PORT=$work/tty"
  setp "$dev.ZELT_SITE_UPDATES.ACCEPT=On"
  setp "$dev.CONNECTION.CONNECT=On"
  waitfor 20 "\"$dev.CONNECTION.CONNECT\"==1 && \"$dev.EQUATORIAL_EOD_COORD._STATE\"!=3" ||
    fail "no connection"
  setp "$dev.GEOGRAPHIC_COORD.LAT;LONG;ELEV=45;6;0"
  # The first periodic update after the connection.
  sleep 1.5
}
# Local sidereal time in hours at the site (longitude 6 degrees east).
lst() {
  python3 -c 'import time; jd=time.time()/86400+2440587.5; print(((18.697374558+24.06570982441908*(jd-2451545.0))+6/15)%24)'
}
radec_for() {  # hour angle (h), declination (deg) -> "ra;dec"
  python3 -c "print('%.6f;%.4f' % (($(lst)-($1))%24, $2))"
}
# Arc seconds between the mount's position and "ra;dec".
offset_arcsec() {
  local ra dec
  ra=$(getp EQUATORIAL_EOD_COORD.RA)
  dec=$(getp EQUATORIAL_EOD_COORD.DEC)
  python3 -c "
ra,dec='$1'.split(';'); dra=(($ra-float(ra)+12)%24-12)*15*3600; ddec=($dec-float(dec))*3600
print('%.1f %.1f' % (abs(dra), abs(ddec)))"
}
goto() {  # label hour-angle declination expected-pier-element
  local target
  target=$(radec_for "$2" "$3")
  setp "$dev.ON_COORD_SET.TRACK=On"
  setp "$dev.EQUATORIAL_EOD_COORD.RA;DEC=$target"
  waitfor 5 "\"$dev.EQUATORIAL_EOD_COORD._STATE\"==2" || true
  waitfor 90 "\"$dev.EQUATORIAL_EOD_COORD._STATE\"==1" ||
    fail "$1: the slew did not end ($(getp EQUATORIAL_EOD_COORD._STATE), tracking $(getp TELESCOPE_TRACK_STATE.TRACK_ON))"
  sleep 1.2
  read -r dra ddec <<<"$(offset_arcsec "$target")"
  echo "    $1: target $target, off by RA $dra\" Dec $ddec\", pier $(getp TELESCOPE_PIER_SIDE.PIER_WEST | sed 's/On/west/;s/Off/east/')"
  python3 -c "import sys; sys.exit(0 if $dra <= 5 and $ddec <= 5 else 1)" ||
    fail "$1: position more than 5\" from the target"
  [ "$(getp "TELESCOPE_PIER_SIDE.$4")" = On ] || fail "$1: pier side is not $4"
}

echo "indi tier: indiserver on 127.0.0.1:$port (private network namespace)"
start_sim
start_server
step "simulator and indiserver started"

connect
step "connected"

# A German mount that flips at the meridian, without critical zones.
setp "$dev.ZELT_MOUNT_TYPE.GERMAN=On"
setp "$dev.ZELT_FLIP_GEOMETRY.FLIP_HA;CRIT_HA_EAST;CRIT_HA_WEST;CRIT_DEC_EAST;CRIT_DEC_WEST;MIN_RADIUS=0;-6;6;90;90;0"
setp "$dev.ZELT_FLIP_OPTIONS.FLIP_ON_REQUEST=Off"
# Start near the first target, tube east of the pier.
setp "$dev.ON_COORD_SET.SYNC=On"
setp "$dev.EQUATORIAL_EOD_COORD.RA;DEC=$(radec_for 1.5 20)"
sleep 1.5
step "German mount set, synced"

goto "GoTo west of the meridian" 2 25 PIER_EAST
step "GoTo 1 (tube east)"
goto "GoTo east of the meridian" -2 30 PIER_WEST
step "GoTo 2 (flip to tube west)"

# A 2000 ms guide pulse east: Busy during it, Idle with 0 after it, ~2000 ms on the wire.
setp "$dev.TELESCOPE_TIMED_GUIDE_WE.TIMED_GUIDE_E=2000"
sleep 0.5
[ "$(getp TELESCOPE_TIMED_GUIDE_WE._STATE)" = Busy ] || fail "guide property not Busy during the pulse"
waitfor 5 "\"$dev.TELESCOPE_TIMED_GUIDE_WE._STATE\"==0" || fail "guide property not Idle after the pulse"
[ "$(getp TELESCOPE_TIMED_GUIDE_WE.TIMED_GUIDE_E)" = 0 ] || fail "guide value not reset to 0"
pulse_ms=$(awk '$2 == 0 && $3 == "ManualMoveQ" { start = $1 }
  $2 == 0 && $3 == "NominalRate" && start { printf "%d", ($1 - start) / 1000; exit }' "$work/orders.log")
echo "    guide east 2000 ms: correction on the wire ${pulse_ms:-none} ms"
[ -n "$pulse_ms" ] && [ "$pulse_ms" -ge 1850 ] && [ "$pulse_ms" -le 2250 ] ||
  fail "the simulator did not see a ~2000 ms correction"
step "guide pulse 2000 ms east"

setp "$dev.ZELT_PARK_POSITION.PARK_HA;PARK_DEC=-2.5;35"
setp "$dev.TELESCOPE_PARK.PARK=On"
waitfor 90 "\"$dev.TELESCOPE_PARK.PARK\"==1 && \"$dev.TELESCOPE_PARK._STATE\"==1" ||
  fail "the park did not end"
step "parked"

setp "$dev.CONNECTION.DISCONNECT=On"
waitfor 10 "\"$dev.CONNECTION.DISCONNECT\"==1" || fail "no disconnection"
stop "$server_pid"
stop "$sim_pid"
rm -f "$work/sim.ready"
start_sim
start_server
connect
waitfor 10 "\"$dev.TELESCOPE_PARK.PARK\"==1" || fail "the mount is not parked after the restarts"
step "driver and simulator restarted: parked"

setp "$dev.TELESCOPE_PARK.UNPARK=On"
waitfor 20 "\"$dev.TELESCOPE_PARK.UNPARK\"==1 && \"$dev.TELESCOPE_TRACK_STATE.TRACK_ON\"==1" ||
  fail "no unpark"
step "unparked, tracking"

setp "$dev.CONNECTION.DISCONNECT=On"
printf '  %-44s %6.2f s\n' "total" "$(python3 -c "print($(now) - $started)")"
if [ "$failures" -ne 0 ]; then
  echo "indi tier: $failures check(s) failed"
  exit 1
fi
echo "indi tier: passed"
