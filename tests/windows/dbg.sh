set -euo pipefail
source /work/wt/views/tests/windows/display.bash
zelt_need_display
timeout 30 "$WINESERVER" -w 2>/dev/null || true
"$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 || true
cd "$ZELT_WIN64_DIR"
mkdir -p /tmp/views-shots
"$WINE" form_views_check.exe --screens 'Z:\tmp\views-shots' 2>&1 | tail -150
