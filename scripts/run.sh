#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the application.
# Without a display it runs under a virtual X server; pass --screenshot FILE to render the window and quit.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
app=build/release/src/app/kavro-cashier
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting under a virtual X server (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$app" "$@"
fi
exec "$app" "$@"
