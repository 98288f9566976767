#!/usr/bin/env bash
# The main job on a fresh machine: install what is missing, build, then a local party of bot
# devices against a backend and a room server in the same process (state under var/party/).
# Options go to `tarrow party` (for example --bots 6 --matches 2 --seed 7 --real-time).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARROW_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
exec "$build/tarrow" party "$@"
