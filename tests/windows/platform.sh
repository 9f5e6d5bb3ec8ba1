#!/usr/bin/env bash
# The Windows platform layer for real: clock (in a half-hour time zone), documents folder,
# folders, the log's ANSI append with sharing and locking, the version resource, the log.
set -euo pipefail
cd "$ZELT_WIN64_DIR"
zone=
[ -e /usr/share/zoneinfo/Asia/Kolkata ] && zone=Asia/Kolkata
TZ=${zone:-${TZ:-UTC}} "$WINE" zelt32-platform-check.exe
