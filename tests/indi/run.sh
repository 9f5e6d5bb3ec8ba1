#!/usr/bin/env bash
# The INDI driver indi_zelt32 end to end: the controller simulator on a pty (with --state, an
# order log and a fault-control file), indiserver with the driver, the INDI command-line clients
# and a recorder of everything the server sends (watch.py). Checks what INDI clients (KStars and
# Ekos, PHD2) rely on: the guider interface; a connection that turns Ok only once the controller
# answered; site and time updates; slews on a German mount and an Ekos-style meridian flip; four
# slew rates; guide pulses in sky directions on both sides of the pier, their end reported at
# once; the debug trace; the polling period; settings a second client does not undo; park from
# the current position, restarts of driver and simulator, unpark. Prints the time each
# step took. Exits 77 when INDI cannot run here.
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
  exit 77
}
# A piece scripts/setup installs: missing under CI is a fault of the set-up, not a skip.
missing() {
  if [ -n "${CI:-}" ]; then
    echo "indi tier: FAILED ($1)"
    exit 1
  fi
  skip "$1"
}
for tool in indiserver indi_setprop indi_getprop indi_eval python3; do
  command -v "$tool" >/dev/null || missing "$tool is not installed (scripts/setup installs indi-bin)"
done
[ -x "$build/indi_zelt32" ] || missing "$build/indi_zelt32 was not built (libindi-dev missing?)"
[ -x "$build/zelt32-sim" ] || missing "$build/zelt32-sim was not built"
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
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ] && [ -f "$work/indiserver.log" ]; then
    echo "--- indiserver log (last lines)"
    tail -n 40 "$work/indiserver.log"
    echo "--- messages (last lines)"
    grep ' message ' "$work/watch.log" 2>/dev/null | tail -n 30
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT INT TERM

export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DOCUMENTS_DIR ZELT32_PORTS_DIR ZELT32_UI_SCRIPT INDICONFIG
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
dev=ZELT32
failures=0
faults="$work/faults"
: >"$faults"

now() { date +%s.%N; }
started=$(now)
step_start=$started
step() {
  local t
  t=$(now)
  printf '  %-48s %6.2f s\n' "$1" "$(python3 -c "print($t - $step_start)")"
  step_start=$t
}
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
setp() { indi_setprop -p "$port" -t 20 "$@" >/dev/null; }
getp() { indi_getprop -p "$port" -t 10 -1 "$dev.$1"; }
waitfor() {  # seconds expression
  indi_eval -p "$port" -t "$1" -w "$2" >/dev/null 2>&1
}
state_is() {  # seconds property state-number (0 Idle, 1 Ok, 2 Busy, 3 Alert)
  waitfor "$1" "\"$dev.$2._STATE\"==$3"
}
# The recorder's lines from line $1 on (the lines written since a mark).
mark() { wc -l <"$work/watch.log"; }
since() { tail -n +"$(($1 + 1))" "$work/watch.log"; }
# Whether the lines since a mark hold a pattern (grep -c reads them all: no broken pipe).
seen() { since "$1" | grep -c -- "$2" >/dev/null; }
# Waits up to $1 tenths of a second for a pattern since a mark.
wait_seen() {  # tenths mark pattern
  local i
  for ((i = 0; i < $1; i++)); do
    seen "$2" "$3" && return
    sleep 0.1
  done
  seen "$2" "$3"
}

start_sim() {
  "$build/zelt32-sim" --pty "$work/tty" --state "$work/sim.state" --fault-control "$faults" \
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
    indi_getprop -p "$port" -t 1 "$dev.CONNECTION.CONNECT" >/dev/null 2>&1 && break
    sleep 0.1
  done
  python3 "$root/tests/indi/watch.py" "$port" "$work/watch.log" &
  watch_pid=$!
  pids+=("$watch_pid")
  waitfor 5 "\"$dev.CONNECTION.CONNECT\"==0" && return
  fail "indiserver with indi_zelt32 did not start"
  exit 1
}
stop() {  # pid
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
connect() {
  setp "$dev.DEVICE_PORT.PORT=$work/tty"
  setp "$dev.CONNECTION.CONNECT=On"
  waitfor 45 "\"$dev.CONNECTION.CONNECT\"==1 && \"$dev.CONNECTION._STATE\"==1" ||
    fail "no connection"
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
pier() {
  if [ "$(getp TELESCOPE_PIER_SIDE.PIER_WEST)" = On ]; then
    echo west
  elif [ "$(getp TELESCOPE_PIER_SIDE.PIER_EAST)" = On ]; then
    echo east
  else
    echo unknown
  fi
}
disconnect() {
  setp "$dev.CONNECTION.DISCONNECT=On"
  waitfor 10 "\"$dev.CONNECTION.DISCONNECT\"==1" || fail "no disconnection"
}
# Waits until $1 more position polls have reached the simulator (their snapshots are applied at
# once): what the client sees then is the mount's state, not a value left from before.
wait_polls() {  # count
  local at
  at=$(polls)
  for _ in $(seq 100); do
    [ $(($(polls) - at)) -ge "$1" ] && return
    sleep 0.1
  done
  fail "no position poll"
}
# Moves the simulator received so far (relative moves, refused ones included).
moves() { grep -c ' MoveSteps' "$work/orders.log" || true; }
# A GoTo to "ra;dec" that must end (Ok) within 90 s.
goto_radec() {  # label ra;dec
  local at
  at=$(mark)
  setp "$dev.ON_COORD_SET.TRACK=On"
  setp "$dev.EQUATORIAL_EOD_COORD.RA;DEC=$2"
  state_is 90 EQUATORIAL_EOD_COORD 1 && seen "$at" ' EQUATORIAL_EOD_COORD Busy' ||
    fail "$1: the slew did not end ($(getp EQUATORIAL_EOD_COORD._STATE), tracking $(getp TELESCOPE_TRACK_STATE.TRACK_ON))"
}
goto() {  # label hour-angle declination expected-pier-element
  local target
  target=$(radec_for "$2" "$3")
  goto_radec "$1" "$target"
  read -r dra ddec <<<"$(offset_arcsec "$target")"
  echo "    $1: target $target, off by RA $dra\" Dec $ddec\", pier $(pier)"
  python3 -c "import sys; sys.exit(0 if $dra <= 5 and $ddec <= 5 else 1)" ||
    fail "$1: position more than 5\" from the target"
  [ "$(getp "TELESCOPE_PIER_SIDE.$4")" = On ] || fail "$1: pier side is not $4"
}
# Ekos's meridian flip: a GoTo to the coordinates the mount already has.
goto_here() {  # label
  goto_radec "$1" "$(getp EQUATORIAL_EOD_COORD.RA);$(getp EQUATORIAL_EOD_COORD.DEC)"
}
# The last manual move the simulator received on an axis: its order name.
last_move() {  # axis
  awk -v axis="$1" '$2 == axis && $3 ~ /^ManualMove/ { name = $3 } END { print name }' "$work/orders.log"
}
# The manual move still running on an axis as the simulator saw its orders (empty: none).
moving() {  # axis
  awk -v axis="$1" '$2 == axis && $3 ~ /^ManualMove/ { m = $3 }
    $2 == axis && ($3 == "StopOrder" || $3 == "NominalRate") { m = "" } END { print m }' "$work/orders.log"
}
# Waits up to $1 tenths of a second until the shell test $2 holds.
until_true() {  # tenths test
  local i
  for ((i = 0; i < $1; i++)); do
    eval "$2" && return
    sleep 0.1
  done
  eval "$2"
}
# Position polls so far (each asks Alpha for its tracking state).
polls() { grep -c ' 0 TrackingStateQuery' "$work/orders.log" || true; }
# A guide pulse and how the mount moved: "dRA(arcsec) dDec(arcsec)", read after the next update.
pulse_moves() {  # property element milliseconds
  local ra0 dec0 at
  ra0=$(getp EQUATORIAL_EOD_COORD.RA)
  dec0=$(getp EQUATORIAL_EOD_COORD.DEC)
  setp "$dev.$1.$2=$3"
  state_is 10 "$1" 0 || fail "$2: the pulse did not end"
  # Two position polls after the pulse.
  at=$(polls)
  for _ in $(seq 50); do [ $(($(polls) - at)) -ge 2 ] && break; sleep 0.1; done
  python3 -c "print('%.1f %.1f' % ((($(getp EQUATORIAL_EOD_COORD.RA)-$ra0+12)%24-12)*15*3600, ($(getp EQUATORIAL_EOD_COORD.DEC)-$dec0)*3600))"
}

echo "indi tier: indiserver on 127.0.0.1:$port (private network namespace)"
start_sim
start_server
step "simulator and indiserver started"

interface=$(getp DRIVER_INFO.DRIVER_INTERFACE)
[ $((interface & 4)) -ne 0 ] || fail "DRIVER_INTERFACE $interface lacks the guider bit"
step "driver interface $interface (telescope, guider)"

# A port where nothing answers: the connection ends in Alert and is never shown Ok.
echo "--silent-axis 0" >"$faults"
at=$(mark)
setp "$dev.DEVICE_PORT.PORT=$work/tty"
setp "$dev.CONNECTION.CONNECT=On"
state_is 45 CONNECTION 3 || fail "a silent controller did not give CONNECTION Alert"
seen "$at" ' CONNECTION Ok' && fail "CONNECTION was shown Ok with a silent controller"
[ "$(getp CONNECTION.CONNECT)" = Off ] || fail "connected to a silent controller"
: >"$faults"
step "silent controller: CONNECTION Alert, never Ok"

# The tube-side switch answers the start-up's question of a German mount: tube east, then the
# side stored at the last close kept, then tube west. The side is read once the first position
# updates after the connection are in (the pier side is sent only when it changes).
setp "$dev.ZELT_MOUNT_TYPE.GERMAN=On"
for answer in TUBE_EAST:east KEEP:east TUBE_WEST:west; do
  setp "$dev.ZELT_TUBE_SIDE.${answer%%:*}=On"
  state_is 20 ZELT_TUBE_SIDE 1 || fail "ZELT_TUBE_SIDE ${answer%%:*} not taken"
  connect
  wait_polls 2
  [ "$(pier)" = "${answer#*:}" ] || fail "tube side ${answer%%:*}: the pier side is $(pier)"
  [ "${answer%%:*}" = TUBE_WEST ] || disconnect
done
step "tube side at the start-up: east, kept, west"

# Every property of the connected driver is in docs/indi.md (by name, or by a prefix `NAME_*`).
prefixes=$(grep -o '`[A-Z_]*_\*`' "$root/docs/indi.md" | tr -d '`*' | sort -u)
for name in $(indi_getprop -p "$port" -t 3 "$dev.*.*" | cut -d. -f2 | sort -u); do
  grep -q "\`$name\`" "$root/docs/indi.md" && continue
  documented=
  for prefix in $prefixes; do
    if [[ "$name" == "$prefix"* ]]; then documented=1; fi
  done
  [ -n "$documented" ] || fail "the property $name is not in docs/indi.md"
done
step "every property in docs/indi.md"

setp "$dev.GEOGRAPHIC_COORD.LAT;LONG;ELEV=45;6;0"
state_is 20 GEOGRAPHIC_COORD 1 || fail "the first site was not taken"
step "site taken"

# Sites and times as KStars sends them: the same site again is taken silently; another one is
# refused until asked for; a client time far off the computer's is refused unless asked for.
setp "$dev.GEOGRAPHIC_COORD.LAT;LONG;ELEV=45.0000001;6;0.5"
state_is 20 GEOGRAPHIC_COORD 1 || fail "the same site was refused"
setp "$dev.GEOGRAPHIC_COORD.LAT;LONG;ELEV=46;6;0"
state_is 20 GEOGRAPHIC_COORD 3 || fail "another site was taken without ZELT_SITE_UPDATES"
setp "$dev.ZELT_SITE_UPDATES.ACCEPT=On"
setp "$dev.GEOGRAPHIC_COORD.LAT;LONG;ELEV=45;6;0"
state_is 20 GEOGRAPHIC_COORD 1 || fail "the site was refused with ZELT_SITE_UPDATES ACCEPT"
setp "$dev.TIME_UTC.UTC;OFFSET=$(date -u -d '-1 hour' +%Y-%m-%dT%H:%M:%S);0"
state_is 20 TIME_UTC 3 || fail "a client time one hour off was taken"
setp "$dev.TIME_UTC.UTC;OFFSET=$(date -u +%Y-%m-%dT%H:%M:%S);0"
state_is 20 TIME_UTC 1 || fail "the client's right time was refused"
step "site and time updates"

# A German mount that flips at the meridian, without critical zones.
setp "$dev.ZELT_FLIP_GEOMETRY.FLIP_HA;CRIT_HA_EAST;CRIT_HA_WEST;CRIT_DEC_EAST;CRIT_DEC_WEST;MIN_RADIUS=0;-6;6;90;90;5"
# Start near the first target.
setp "$dev.ON_COORD_SET.SYNC=On"
target=$(radec_for 1.5 20)
setp "$dev.EQUATORIAL_EOD_COORD.RA;DEC=$target"
at=$(mark)
wait_seen 200 "$at" 'set EQUATORIAL_EOD_COORD [A-Za-z]* RA=[0-9.e-]* DEC=20.0000' ||
  fail "the sync did not reach the position: $(since "$at" | grep -E 'EQUATORIAL_EOD_COORD|message' | tail -n 4)"
step "German mount set, synced"

goto "GoTo west of the meridian" 2 25 PIER_EAST
step "GoTo 1 (tube east)"
goto "GoTo east of the meridian" -0.5 30 PIER_WEST
step "GoTo 2 (flip to tube west)"

# A sync the core refuses (the mount slews) shows Alert.
setp "$dev.ON_COORD_SET.TRACK=On"
setp "$dev.EQUATORIAL_EOD_COORD.RA;DEC=$(radec_for -3 60)"
state_is 20 EQUATORIAL_EOD_COORD 2 || fail "no slew for the refused sync"
at=$(mark)
setp "$dev.ON_COORD_SET.SYNC=On"
setp "$dev.EQUATORIAL_EOD_COORD.RA;DEC=$(radec_for -3 60)"
setp "$dev.ON_COORD_SET.TRACK=On"
wait_seen 200 "$at" ' EQUATORIAL_EOD_COORD Alert' || fail "a refused sync did not show Alert"
seen "$at" 'ERROR.*Sync refused' || fail "a refused sync was not an error line"
setp "$dev.TELESCOPE_ABORT_MOTION.ABORT=On"
step "sync refused while slewing: Alert"
goto "GoTo back east of the meridian" -0.5 30 PIER_WEST

# Ekos's meridian flip: the same coordinates again. Before the flip hour angle nothing flips;
# once the hour angle is past it (here: the flip hour angle moved east of the mount), it flips.
goto_here "Ekos flip before FLIP_HA"
[ "$(pier)" = west ] || fail "a GoTo to the current position before FLIP_HA flipped"
setp "$dev.ZELT_FLIP_GEOMETRY.FLIP_HA=-1"
goto_here "Ekos flip past FLIP_HA"
[ "$(pier)" = east ] || fail "a GoTo to the current position past FLIP_HA did not flip"
goto_here "Ekos flip again"
[ "$(pier)" = east ] || fail "a repeated GoTo flipped back"
setp "$dev.ZELT_FLIP_GEOMETRY.FLIP_HA=0"
step "Ekos flip: only past FLIP_HA, only once"

# Four slew rates on the three speeds.
for rate in SLEW_MAX:ManualMove[XW] SLEW_GUIDE:ManualMove[DQ] SLEW_CENTERING:ManualMove[GF]; do
  setp "$dev.TELESCOPE_SLEW_RATE.${rate%%:*}=On"
  setp "$dev.TELESCOPE_MOTION_WE.MOTION_WEST=On"
  until_true 50 '[[ "$(last_move 0)" =~ ^${rate#*:}$ ]]' ||
    fail "${rate%%:*}: the move was $(last_move 0)"
  setp "$dev.TELESCOPE_MOTION_WE.MOTION_WEST=Off"
  state_is 20 TELESCOPE_MOTION_WE 0 || fail "${rate%%:*}: the move did not end"
  until_true 50 '[ -z "$(moving 0)" ]' || fail "${rate%%:*}: no stop reached the controller"
done
[ "$(indi_getprop -p "$port" -t 3 "$dev.TELESCOPE_SLEW_RATE.*" | wc -l)" -ge 4 ] ||
  fail "fewer than four slew rates"
step "slew rates: max, guide, centering"

# A stop that reaches the driver while its move still waits behind a position poll (the
# controller answers slowly): the stop goes first, and the move must then not start at all.
echo "--delay 300" >"$faults"
wait_polls 1
setp "$dev.TELESCOPE_MOTION_WE.MOTION_WEST=On"
setp "$dev.TELESCOPE_MOTION_WE.MOTION_WEST=Off"
wait_polls 1
: >"$faults"
wait_polls 2
if [ -n "$(moving 0)" ]; then
  fail "a move whose stop came first runs on ($(moving 0))"
  setp "$dev.TELESCOPE_MOTION_WE.MOTION_WEST=On"
  setp "$dev.TELESCOPE_MOTION_WE.MOTION_WEST=Off"
fi
step "a stop ahead of its move: no move"

# A park whose one-second ticks fail: once the first slew is under way, the controller refuses
# every move, so the tick's second slew raises. The failure reaches the client as an error line
# with TELESCOPE_PARK Alert, the mount not parked. (The park position keeps the tube east.)
at=$(mark)
setp "$dev.TELESCOPE_PARK_POSITION.PARK_HA;PARK_DEC=0.5;35"
setp "$dev.TELESCOPE_PARK.PARK=On"
wait_seen 100 "$at" 'Parking\.\.\.' || fail "the park did not start"
echo "--nak-order MoveSteps" >"$faults"
state_is 120 TELESCOPE_PARK 3 || fail "a park whose tick failed did not give TELESCOPE_PARK Alert"
seen "$at" 'ERROR.*Park failed: .*refusé' || fail "the failed park tick was not an error line"
[ "$(getp TELESCOPE_PARK.UNPARK)" = On ] || fail "a failed park left the mount shown parked"
grep -q 'MoveSteps.* refused' "$work/orders.log" || fail "no move was refused"
: >"$faults"
# The mount tracks on, tube east, at rest once the next updates are in.
waitfor 90 "\"$dev.EQUATORIAL_EOD_COORD._STATE\"==1" || fail "the mount did not come to rest"
wait_polls 2
step "park whose tick failed: error line, Alert"

# Guide pulses in sky directions: North raises Dec and East moves RA the same way on both sides.
setp "$dev.POLLING_PERIOD.PERIOD_MS=250"
for side in east west; do
  if [ "$side" = west ]; then goto "GoTo for the pulses (tube west)" -1.5 30 PIER_WEST; fi
  [ "$(pier)" = "$side" ] || fail "pulses: the tube is $(pier), not $side"
  read -r _ north <<<"$(pulse_moves TELESCOPE_TIMED_GUIDE_NS TIMED_GUIDE_N 3000)"
  read -r east _ <<<"$(pulse_moves TELESCOPE_TIMED_GUIDE_WE TIMED_GUIDE_E 3000)"
  echo "    tube $side: North 3 s moved Dec ${north}\", East 3 s moved RA ${east}\""
  python3 -c "import sys; sys.exit(0 if $north > 2 else 1)" || fail "tube $side: North did not raise Dec"
  python3 -c "import sys; sys.exit(0 if $east > 2 else 1)" || fail "tube $side: East did not raise RA"
done
step "guide pulses north and east, both sides"

# A 2000 ms guide pulse east: Busy during it, Idle with 0 after it, ~2000 ms on the wire, its end
# reported at once: the time from Busy to Idle seen by a client exceeds the wire's by < 20 ms.
best=
for _ in 1 2 3; do
  at=$(mark)
  setp "$dev.TELESCOPE_TIMED_GUIDE_WE.TIMED_GUIDE_E=2000"
  state_is 20 TELESCOPE_TIMED_GUIDE_WE 0 || fail "guide property not Idle after the pulse"
  [ "$(getp TELESCOPE_TIMED_GUIDE_WE.TIMED_GUIDE_E)" = 0 ] || fail "guide value not reset to 0"
  seen_ms=$(since "$at" | awk '$3 == "TELESCOPE_TIMED_GUIDE_WE" && $4 == "Busy" && !b { b = $1 }
    $3 == "TELESCOPE_TIMED_GUIDE_WE" && $4 == "Idle" && b && !ms { ms = ($1 - b) * 1000 }
    END { printf "%d", ms }')
  pulse_ms=$(awk '$2 == 0 && $3 == "ManualMoveQ" { start = $1 }
    $2 == 0 && $3 == "NominalRate" && start { ms = ($1 - start) / 1000; start = 0 } END { printf "%d", ms }' "$work/orders.log")
  late=$((seen_ms - pulse_ms))
  echo "    guide east 2000 ms: on the wire ${pulse_ms} ms, seen by a client ${seen_ms} ms"
  [ "$pulse_ms" -ge 1850 ] && [ "$pulse_ms" -le 2250 ] || fail "the simulator did not see a ~2000 ms correction"
  if [ -z "$best" ] || [ "$late" -lt "$best" ]; then best=$late; fi
done
[ "$best" -le 20 ] || fail "a pulse's end reached the client $best ms after its stop order"
step "guide pulse 2000 ms east, end within ${best} ms"

# The debug switch shows the core's trace, the line's traffic with it.
at=$(mark)
setp "$dev.DEBUG.ENABLE=On"
setp "$dev.DEBUG_LEVEL.DBG_DEBUG=On" 2>/dev/null || true
setp "$dev.LOGGING_LEVEL.LOG_DEBUG=On" 2>/dev/null || true
wait_seen 100 "$at" 'DEBUG.*RetrieveDataAlphaDelta' || fail "no core trace with Debug on"
setp "$dev.DEBUG.DISABLE=On"
step "debug: the core's trace"

# The polling period paces the position poll.
setp "$dev.POLLING_PERIOD.PERIOD_MS=250"
n0=$(polls); sleep 2; n1=$(polls)
setp "$dev.POLLING_PERIOD.PERIOD_MS=1000"
echo "    position polls in 2 s at 250 ms: $((n1 - n0))"
[ $((n1 - n0)) -ge 6 ] || fail "POLLING_PERIOD 250 ms gave $((n1 - n0)) polls in 2 s"
step "polling period"

# A second client (a guider connecting) does not undo a change not saved yet.
setp "$dev.CONFIG_PROCESS.CONFIG_SAVE=On"
setp "$dev.ZELT_FLIP_GEOMETRY.FLIP_HA=0.5"
indi_getprop -p "$port" -t 2 "$dev.*.*" >/dev/null
[ "$(getp ZELT_FLIP_GEOMETRY.FLIP_HA)" = 0.5 ] || fail "a second client undid FLIP_HA ($(getp ZELT_FLIP_GEOMETRY.FLIP_HA))"
setp "$dev.ZELT_FLIP_GEOMETRY.FLIP_HA=0"
step "second client: unsaved setting kept"

# Park from the current position: the position taken from the mount, then parked there.
setp "$dev.TELESCOPE_PARK_OPTION.PARK_CURRENT=On"
state_is 20 TELESCOPE_PARK_OPTION 1 || fail "PARK_CURRENT failed"
park_ha=$(getp TELESCOPE_PARK_POSITION.PARK_HA)
park_dec=$(getp TELESCOPE_PARK_POSITION.PARK_DEC)
dec_now=$(getp EQUATORIAL_EOD_COORD.DEC)
ha_now=$(python3 -c "print((($(lst) - $(getp EQUATORIAL_EOD_COORD.RA)) + 12) % 24 - 12)")
echo "    park position HA $park_ha h Dec $park_dec, mount HA $ha_now h Dec $dec_now"
python3 -c "import sys; sys.exit(0 if abs($park_dec - $dec_now) < 0.01 and abs(($park_ha - $ha_now + 12) % 24 - 12) < 0.01 else 1)" ||
  fail "the park position is not the current one"
setp "$dev.TELESCOPE_PARK.PARK=On"
waitfor 90 "\"$dev.TELESCOPE_PARK.PARK\"==1 && \"$dev.TELESCOPE_PARK._STATE\"==1" ||
  fail "the park did not end"
wait_polls 2
python3 -c "import sys; sys.exit(0 if abs($(getp EQUATORIAL_EOD_COORD.DEC) - $park_dec) < 0.01 else 1)" ||
  fail "parked at Dec $(getp EQUATORIAL_EOD_COORD.DEC), not at the position taken ($park_dec)"
setp "$dev.TELESCOPE_TIMED_GUIDE_NS.TIMED_GUIDE_N=500"
state_is 20 TELESCOPE_TIMED_GUIDE_NS 3 || fail "a guide pulse was taken while parked"
step "park position from the mount, parked there, pulses refused"

disconnect
stop "$watch_pid"
stop "$server_pid"
stop "$sim_pid"
rm -f "$work/sim.ready"
start_sim
start_server
at=$(mark)
connect
waitfor 10 "\"$dev.TELESCOPE_PARK.PARK\"==1" || fail "the mount is not parked after the restarts"
seen "$at" 'TELESCOPE_TRACK_STATE [A-Za-z]* TRACK_ON=On' &&
  fail "a parked mount was shown tracking at the connection"
step "driver and simulator restarted: parked"

# An unpark the controller refuses (it does not take StartTracking): error line, TELESCOPE_PARK
# Alert, still parked and not tracking. Then the unpark again, and a GoTo that completes.
echo "--nak-order StartTracking" >"$faults"
at=$(mark)
setp "$dev.TELESCOPE_PARK.UNPARK=On"
state_is 20 TELESCOPE_PARK 3 || fail "a refused unpark did not give TELESCOPE_PARK Alert"
seen "$at" 'ERROR.*Unpark failed' || fail "a refused unpark was not an error line"
[ "$(getp TELESCOPE_PARK.PARK)" = On ] || fail "a refused unpark left the mount shown unparked"
[ "$(getp TELESCOPE_TRACK_STATE.TRACK_ON)" = Off ] || fail "a refused unpark showed tracking"
grep -q 'StartTracking.* refused' "$work/orders.log" || fail "the simulator refused no StartTracking"
: >"$faults"
step "unpark refused: Alert, still parked"

setp "$dev.TELESCOPE_PARK.UNPARK=On"
waitfor 20 "\"$dev.TELESCOPE_PARK.UNPARK\"==1 && \"$dev.TELESCOPE_PARK._STATE\"==1 && \"$dev.TELESCOPE_TRACK_STATE.TRACK_ON\"==1" ||
  fail "no unpark"
goto "GoTo after the unpark" 1 40 PIER_EAST
step "unparked, GoTo"

# A GoTo whose second axis, started later by the slew's timer, fails: on a fork mount a slew
# down in declination with a longer way in hour angle starts Alpha first and Delta from the
# timer. Once Alpha runs the controller refuses every move: the timer's failure reaches the
# client as an error line with the coordinates in Alert.
setp "$dev.ZELT_MOUNT_TYPE.FORK=On"
at=$(mark)
setp "$dev.ON_COORD_SET.TRACK=On"
setp "$dev.EQUATORIAL_EOD_COORD.RA;DEC=$(radec_for -2 10)"
wait_seen 100 "$at" 'Slewing\.' || fail "the fork GoTo did not start"
echo "--nak-order MoveSteps" >"$faults"
wait_seen 900 "$at" ' EQUATORIAL_EOD_COORD Alert' || fail "a failed second axis did not give Alert"
seen "$at" 'ERROR.*GoTo failed: .*refusé' || fail "the failed second axis was not an error line"
: >"$faults"
waitfor 90 "\"$dev.EQUATORIAL_EOD_COORD._STATE\"==1" || fail "the mount did not come to rest"
setp "$dev.ZELT_MOUNT_TYPE.GERMAN=On"
step "GoTo whose delayed second axis failed: error line, Alert"

setp "$dev.CONNECTION.DISCONNECT=On"
# The user's own settings store was left alone.
[ ! -s "$HOME/.config/ZELT32/zelt32.reg" ] || ! grep -qi '"Port"' "$HOME/.config/ZELT32/zelt32.reg" ||
  fail "the INDI session wrote the user's settings store"
printf '  %-48s %6.2f s\n' "total" "$(python3 -c "print($(now) - $started)")"
if [ "$failures" -ne 0 ]; then
  echo "indi tier: $failures check(s) failed"
  exit 1
fi
echo "indi tier: passed"
