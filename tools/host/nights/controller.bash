# Sourced by scripts/demo and tests/windows/night.sh: the controller a night starts with.
# shellcheck source=../../../sim/ready.bash
source "$(dirname "${BASH_SOURCE[0]}")/../../../sim/ready.bash"
#
# night_controller_state SIM STATE_FILE
#   Writes a state file for the simulator SIM (zelt32-sim --state): the controller's factory
#   memory with the fast pointing rate raised to 250000 microsteps/s (timer 320, about 19.5°
#   a second at 4608000 microsteps a turn) and the steepest acceleration (index 3) on both axes,
#   so that a meridian flip takes about 12 s, and the mount left parked. As a user would set a
#   real controller's memory and park it; the driver reads both from the controller.
night_controller_state() {
  local sim=$1 state=$2 scratch
  scratch=$(mktemp -d)
  # The simulator writes its factory state when it stops.
  "$sim" --pty "$scratch/link" --state "$scratch/factory" --ready-file "$scratch/ready" \
    >/dev/null 2>&1 &
  local pid=$!
  if ! sim_wait_ready "$pid" "$scratch/ready" 10; then
    echo "night_controller_state: the simulator did not start" >&2
    kill "$pid" 2>/dev/null
    rm -rf "$scratch"
    return 1
  fi
  kill -INT "$pid"
  wait "$pid" 2>/dev/null
  local key value out=""
  while read -r key value; do
    case $key in
      parked) value=1 ;;
      # Bytes 16..19: the fast pointing rate's timer, least significant first; byte 20: the
      # acceleration index.
      memory0 | memory1) value="${value:0:32}4001000003${value:42}" ;;
    esac
    out+="$key${value:+ $value}"$'\n'
  done <"$scratch/factory"
  rm -rf "$scratch"
  printf '%s' "$out" >"$state"
}
