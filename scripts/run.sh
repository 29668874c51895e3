#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the application.
# Without a display it runs under a virtual X server. `scripts/run.sh --help` lists the options.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'EOF'
Usage: bash scripts/run.sh [options] [application options]

Installs what is missing, builds the release preset and starts the application with simcore's demo
branch, under a virtual X server when there is no display.

Options:
  --fresh          start as a new device (not yet set up): its database and preferences go in a new
                   folder of their own, whose name is printed; --data reopens it
  --data DIR       keep the device's database in DIR/data and its preferences in DIR/config (made when
                   missing), instead of ~/.local/share/Kavro and ~/.config/Kavro, which every clone shares
  --phone          a window of a phone's size (390x844); where there is no display, the virtual screen
                   is that size too
  -h, --help       this text

Other arguments go to the application, among them:
  --screenshot FILE  render the window to a PNG file once the boot has ended, then quit
EOF
}

data=""
phone=0
app_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) usage; exit 0 ;;
    --fresh) data=$(mktemp -d "${TMPDIR:-/tmp}/kavro-device.XXXXXX") ;;
    --data)
      [ $# -ge 2 ] || { echo "run.sh: --data needs a folder" >&2; exit 2; }
      data="$2"; shift ;;
    --data=*) data="${1#--data=}" ;;
    --phone) phone=1 ;;
    *) app_args+=("$1") ;;
  esac
  shift
done

bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
app=build/release/src/app/kavro-cashier

if [ -n "$data" ]; then
  mkdir -p "$data/data" "$data/config"
  data=$(cd "$data" && pwd)
  export XDG_DATA_HOME="$data/data" XDG_CONFIG_HOME="$data/config"
  echo "Device data in $data (again: bash scripts/run.sh --data $data)" >&2
fi

# Qt warns at start when the session has no runtime folder (a root shell, a container): give it the one it
# would fall back to.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="${TMPDIR:-/tmp}/runtime-$(id -un)"
  { mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"; } 2>/dev/null || true
fi

screen="1280x800"
if [ "$phone" = 1 ]; then
  screen="390x844"
  # Qt's own option: the size of the first window.
  app_args=(-qwindowgeometry 390x844+0+0 ${app_args[@]+"${app_args[@]}"})
fi

if [ "$phone" = 1 ] && [ -n "${DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=xcb  # the window's size is an X option
fi
if [ -z "${DISPLAY:-}" ] && { [ -z "${WAYLAND_DISPLAY:-}" ] || [ "$phone" = 1 ]; }; then
  echo "No display: starting under a virtual X server (xvfb-run), screen $screen." >&2
  exec xvfb-run -a -s "-screen 0 ${screen}x24" "$app" ${app_args[@]+"${app_args[@]}"}
fi
exec "$app" ${app_args[@]+"${app_args[@]}"}
