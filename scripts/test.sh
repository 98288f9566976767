#!/usr/bin/env bash
# The whole test run on a fresh machine: install, build, start a private PostgreSQL and Redis, run CTest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARROW_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"

pgdir="$(mktemp -d /tmp/tarrow-pg.XXXXXX)"
redisdir="$(mktemp -d /tmp/tarrow-redis.XXXXXX)"
cleanup() {
  "$root/scripts/postgres.sh" stop "$pgdir"; rm -rf "$pgdir"
  "$root/scripts/redis.sh" stop "$redisdir"; rm -rf "$redisdir"
}
trap cleanup EXIT
port="${TARROW_PG_PORT:-55432}"
export TARROW_TEST_POSTGRES="$("$root/scripts/postgres.sh" start "$pgdir" "$port")"
export TARROW_TEST_REDIS="$("$root/scripts/redis.sh" start "$redisdir" "${TARROW_REDIS_PORT:-56379}")"

cd "$build"
ctest --output-on-failure -j "${TARROW_TEST_JOBS:-$(nproc)}" "$@"
