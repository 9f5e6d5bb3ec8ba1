# Sourced by the scripts that start zelt32-sim with --ready-file.
#
# sim_wait_ready PID READY_FILE SECONDS [OUTPUT]
#   Waits until the simulator PID has written READY_FILE, at most SECONDS. Returns 1 when the
#   time is up or the simulator ended first; in the latter case OUTPUT (the file its output went
#   to), when given, is copied to the standard error.
sim_wait_ready() {
  local pid=$1 ready=$2 seconds=$3 output=${4:-} tries
  for ((tries = seconds * 20; tries > 0; tries--)); do
    [ -s "$ready" ] && return 0
    if ! kill -0 "$pid" 2>/dev/null; then
      if [ -n "$output" ]; then cat "$output" >&2; fi
      return 1
    fi
    sleep 0.05
  done
  [ -s "$ready" ]
}
