#!/usr/bin/env bash
# The window views: every window of the driver drawn from its model under Wine64 and Xvfb,
# compared with the model's control table, checked for blank or clipped drawing, and driven by
# clicks and keystrokes sent as window messages. With ZELT_SCREENS_DIR set (scripts/screenshots)
# each window is also written there as a PNG picture.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=display.bash
source "$here/display.bash"
zelt_need_display
# The prefix's desktop process was started without a display (wineboot): let the server end so
# that the next program starts one on the display.
timeout 30 "$WINESERVER" -w 2>/dev/null || "$WINESERVER" -k 2>/dev/null || true
# Without a window manager, Wine draws the title bars itself (and the pictures show them).
"$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 || true
# The search window's scenario searches COM201..204: ports where something is connected that
# never answers (a pty whose far end only reads), so the search stays on them a while.
silent=()
trap 'kill "${silent[@]}" 2>/dev/null || true' EXIT
mkdir -p "$WINEPREFIX/dosdevices"
for port in 201 202 203 204; do
  rm -f "$WINEPREFIX/dosdevices/com$port"
  socat -u "PTY,raw,echo=0,link=$WINEPREFIX/dosdevices/com$port" /dev/null &
  silent+=($!)
done
for port in 201 202 203 204; do
  for _ in $(seq 100); do [ -e "$WINEPREFIX/dosdevices/com$port" ] && break; sleep 0.05; done
done
cd "$ZELT_WIN64_DIR"
if [ -n "${ZELT_SCREENS_DIR:-}" ]; then
  mkdir -p "$ZELT_SCREENS_DIR"
  "$WINE" form_views_check.exe --screens "Z:${ZELT_SCREENS_DIR//\//\\}"
else
  "$WINE" form_views_check.exe
fi
