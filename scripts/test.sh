#!/usr/bin/env bash
# The whole test run on a fresh machine: install, build, start a private PostgreSQL, run CTest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARROW_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"

pgdir="$(mktemp -d /tmp/tarrow-pg.XXXXXX)"
cleanup() { "$root/scripts/postgres.sh" stop "$pgdir"; rm -rf "$pgdir"; }
trap cleanup EXIT
port="${TARROW_PG_PORT:-55432}"
export TARROW_TEST_POSTGRES="$("$root/scripts/postgres.sh" start "$pgdir" "$port")"

cd "$build"
ctest --output-on-failure -j "${TARROW_TEST_JOBS:-$(nproc)}" "$@"
