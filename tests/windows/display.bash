# Sourced by scenarios that show windows (screenshots under Xvfb).
# zelt_need_display: starts Xvfb on a free display the first time a scenario of this tier run
# needs one, then exports DISPLAY; run.sh stops it at exit.
zelt_need_display() {
  local pidfile=$ZELT_WIN_TMP/xvfb.pid displayfile=$ZELT_WIN_TMP/xvfb.display
  if [ ! -f "$pidfile" ]; then
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" \
      >"$ZELT_WIN_TMP/xvfb.log" 2>&1 &
    echo $! >"$pidfile"
    local tries=0
    until [ -s "$displayfile" ]; do
      tries=$((tries + 1))
      if ((tries > 100)); then
        echo "Xvfb did not start" >&2
        return 1
      fi
      sleep 0.1
    done
  fi
  DISPLAY=:$(tr -d '[:space:]' <"$displayfile")
  export DISPLAY
}
