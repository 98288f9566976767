#!/usr/bin/env bash
# Installs what is missing, configures and builds into build/ (or $TARROW_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARROW_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
jobs="${TARROW_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${TARROW_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" -j "$jobs"
