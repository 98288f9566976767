#!/usr/bin/env bash
# Starts or stops a private Redis for the tests (loopback only, nothing saved to disk).
#   scripts/redis.sh start DIR [PORT]   prints the URL on stdout
#   scripts/redis.sh stop DIR
set -euo pipefail
action="$1"; dir="$2"; port="${3:-56379}"
case "$action" in
  start)
    mkdir -p "$dir"
    redis-server --port "$port" --bind 127.0.0.1 --daemonize yes --pidfile "$dir/redis.pid" \
      --dir "$dir" --logfile "$dir/redis.log" --save '' --appendonly no >/dev/null
    for _ in $(seq 100); do
      redis-cli -p "$port" ping 2>/dev/null | grep -q PONG && break
      sleep 0.1
    done
    echo "redis://127.0.0.1:$port/0"
    ;;
  stop)
    # Waits for it to end, so the caller may remove the folder it still writes in.
    pid="$(cat "$dir/redis.pid" 2>/dev/null || true)"
    if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
      for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    fi
    ;;
  *) echo "usage: $0 start|stop DIR [PORT]" >&2; exit 2 ;;
esac
