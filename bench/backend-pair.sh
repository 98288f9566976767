#!/usr/bin/env bash
# Two backend processes behind one address against one process: one PostgreSQL (every commit
# durable), one Redis, two `tarrow-backend --redis` on that database, nginx in front of them
# (bench/backend-pair-nginx.conf), and `http_load` for reads (user.php) and durable writes
# (updateUser.php) against
#   one       the first process, straight
#   one+proxy the first process alone behind nginx (what the proxy itself costs)
#   two+proxy both processes behind nginx
# One line per run, with the machine's load average at its start. Run it under the bench lock:
#   flock /work/tools/bench.lock bash bench/backend-pair.sh [--seconds 5] [--connections 64] [--rounds 2]
# Cores (all inside 9-14 by default): BACKEND_A_CPUS, BACKEND_B_CPUS, PROXY_CPUS, STORE_CPUS
# (PostgreSQL and Redis), LOAD_CPUS (http_load).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARROW_BUILD_DIR:-$root/build}"
seconds=5 connections=64 rounds=2
while (($#)); do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --connections) connections="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    *) echo "usage: $0 [--seconds S] [--connections N] [--rounds R]" >&2; exit 2 ;;
  esac
done
a_cpus="${BACKEND_A_CPUS:-9}" b_cpus="${BACKEND_B_CPUS:-10}" proxy_cpus="${PROXY_CPUS:-11}"
store_cpus="${STORE_CPUS:-12-13}" load_cpus="${LOAD_CPUS:-14}"
command -v nginx >/dev/null || { echo "$0: nginx is not installed (Debian package nginx; scripts/install-deps.sh)" >&2; exit 1; }

free_port() {  # a loopback port nothing listens on, from the private range
  local p
  while :; do
    p=$((55000 + RANDOM % 2000))
    (echo >"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}
work="$(mktemp -d /tmp/tarrow-backend-pair.XXXXXX)"
pgdir="$(mktemp -d /tmp/tarrow-backend-pair-pg.XXXXXX)"  # its own: the postgres user must reach it
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
  "$root/scripts/redis.sh" stop "$work/redis"
  "$root/scripts/postgres.sh" stop "$pgdir"
  rm -rf "$work" "$pgdir"
}
trap cleanup EXIT

database="$(TARROW_PG_FSYNC=on taskset -c "$store_cpus" "$root/scripts/postgres.sh" start "$pgdir" "$(free_port)")"
redis="$(taskset -c "$store_cpus" "$root/scripts/redis.sh" start "$work/redis" "$(free_port)")"
port_a="$(free_port)" port_b="$(free_port)"

# Budgets no load run meets (every request comes from one address, and each upload of a
# connection's account climbs past what the game pays in an hour); the proxy is trusted to name
# the player's address.
export TARROW_BACKENDSERVER_LOOKUPBURST=1000000000 TARROW_BACKENDSERVER_TRUSTEDPROXIES=127.0.0.1 \
  TARROW_BACKENDSERVER_UPLOADS_LEVELBURST=100 TARROW_BACKENDSERVER_UPLOADS_COINSBURST=1000000000 \
  TARROW_BACKENDSERVER_UPLOADS_TROPHIESBURST=1000000000
start_backend() {  # CPUS PORT
  taskset -c "$1" "$build/tarrow-backend" --listen "127.0.0.1:$2" --db "$database" --redis "$redis" \
    2>"$work/backend-$2.log" &
  pids+=($!)
}
wait_for() {  # PORT
  for _ in $(seq 100); do (echo >"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return; sleep 0.1; done
  echo "$0: nothing listens on $1" >&2; exit 1
}
start_backend "$a_cpus" "$port_a"
wait_for "$port_a"  # the first one makes the tables
start_backend "$b_cpus" "$port_b"
wait_for "$port_b"

proxy_port=""
start_proxy() {  # UPSTREAM-LINES
  [ -f "$work/nginx.pid" ] && { kill "$(cat "$work/nginx.pid")"; sleep 0.5; }
  proxy_port="$(free_port)"
  sed -e "s|@WORK@|$work|g" -e "s|@PORT@|$proxy_port|" -e "s|@UPSTREAMS@|$1|" \
    "$root/bench/backend-pair-nginx.conf" >"$work/nginx.conf"
  taskset -c "$proxy_cpus" nginx -p "$work" -c "$work/nginx.conf" -e "$work/nginx-error.log"
  wait_for "$proxy_port"
}

load() {  # LABEL PORT ENDPOINT
  local avg
  avg="$(cut -d' ' -f1-3 /proc/loadavg)"
  printf '%-10s %s  load_avg=%s\n' "$1" \
    "$(taskset -c "$load_cpus" "$build/bench/http_load" --port "$2" --endpoint "$3" --connections "$connections" \
        --threads 4 --seconds "$seconds" --warmup 1)" "$avg"
}

echo "cores: backend A $a_cpus, backend B $b_cpus, nginx $proxy_cpus, PostgreSQL+Redis $store_cpus, http_load $load_cpus;" \
     "PostgreSQL with fsync=on; $connections connections, ${seconds}s a run"
for round in $(seq "$rounds"); do
  for endpoint in user update; do
    load one "$port_a" "$endpoint"
    start_proxy "server 127.0.0.1:$port_a;"
    load one+proxy "$proxy_port" "$endpoint"
    start_proxy "server 127.0.0.1:$port_a; server 127.0.0.1:$port_b;"
    load two+proxy "$proxy_port" "$endpoint"
  done
done
