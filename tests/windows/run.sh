#!/usr/bin/env bash
# The Windows tier: the 64-bit build under Wine64 in a throw-away prefix.
#
# Prepares one fresh WINEPREFIX (mktemp, `wineboot -i` once), then runs every other script of
# this folder as a scenario and removes the prefix at exit. Each scenario gets:
#   WINE              /usr/lib/wine/wine64
#   WINESERVER        /usr/lib/wine/wineserver
#   WINEPREFIX        the prefix (its dosdevices/ is where COM ports are mapped)
#   WINEDEBUG         -all
#   ZELT_WIN64_DIR    the win64 build (the DLL, zelt32-host.exe and the test programs)
#   ZELT_NATIVE_DIR   the native build (the simulator, for scenarios that need a controller)
#   ZELT_WIN_TMP      a scratch folder removed at exit
# A scenario that shows windows sources display.bash and calls zelt_need_display: Xvfb is
# started once, on first need, and stopped at exit.
# Usage: run.sh [SCENARIO...]   (default: all). Exit code 0 when every scenario passed.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
export WINE=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver
export ZELT_WIN64_DIR=${ZELT_WIN64_DIR:-$root/build/win64}
export ZELT_NATIVE_DIR=${ZELT_NATIVE_DIR:-$root/build/native}
ZELT_WIN_TMP=$(mktemp -d "${TMPDIR:-/tmp}/zelt32-wine.XXXXXX")
export ZELT_WIN_TMP
export WINEPREFIX=$ZELT_WIN_TMP/prefix
export WINEDEBUG=-all
# Wine links the prefix's Documents to $HOME's: keep the user's own out of reach.
export HOME=$ZELT_WIN_TMP/home
unset DISPLAY
mkdir -p "$HOME"

cleanup() {
  # Wait for the prefix's own server to end; stop it only if one of our programs hangs.
  if ! timeout 60 "$WINESERVER" -w 2>/dev/null; then "$WINESERVER" -k 2>/dev/null; fi
  if [ -f "$ZELT_WIN_TMP/xvfb.pid" ]; then kill "$(cat "$ZELT_WIN_TMP/xvfb.pid")" 2>/dev/null; fi
  rm -rf "$ZELT_WIN_TMP"
}
trap cleanup EXIT

echo "windows tier: preparing $WINEPREFIX"
if ! timeout 300 "$WINE" wineboot -i >"$ZELT_WIN_TMP/wineboot.log" 2>&1; then
  cat "$ZELT_WIN_TMP/wineboot.log"
  echo "windows tier: wineboot failed"
  exit 1
fi

# Wine's own fonts (Debian's fonts-wine), the title bars' symbol font Marlett among them, into
# the prefix's font folder: the Wine of this machine does not find them in its data folder, and
# a title bar would draw its close box as the letter "r".
if compgen -G '/usr/share/wine/fonts/*.ttf' >/dev/null; then
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
fi

scenarios=()
if (($#)); then
  for name in "$@"; do scenarios+=("$here/$name.sh"); done
else
  for script in "$here"/*.sh; do
    [ "$(basename "$script")" = run.sh ] || scenarios+=("$script")
  done
fi

passed=0
failed=0
for script in "${scenarios[@]}"; do
  name=$(basename "$script" .sh)
  echo "--- scenario $name"
  if timeout 600 bash "$script"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "--- scenario $name FAILED"
  fi
done
echo "windows tier: $passed passed, $failed failed"
((failed == 0))
