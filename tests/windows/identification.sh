#!/usr/bin/env bash
# The harness loads the 64-bit DLL with LoadLibraryW: identification texts, the load-time
# answers, the error crossing (a continued structured exception, the export returning its
# failure value), and FreeLibrary releasing the library.
set -euo pipefail
cd "$ZELT_WIN64_DIR"
for scenario in identify status errors; do
  "$WINE" zelt32-host.exe "$scenario" --check
done
