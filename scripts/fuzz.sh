#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a bounded time
# (FUZZ_SECONDS, default 120), side by side. Corpora and findings stay under build-fuzz/:
# every finding becomes a regular test under tests/. Never part of the default build or CI.
#   scripts/fuzz.sh [TARGET...]      (default: all of fuzz_wire_codec fuzz_room_server
#                                     fuzz_backend_forms fuzz_backend_answers)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-120}"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_wire_codec fuzz_room_server fuzz_backend_forms fuzz_backend_answers)
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARROW_FUZZ=ON >/dev/null
cmake --build "$build" -j "${TARROW_JOBS:-8}" --target "${targets[@]}"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  "$build/fuzz/$t" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t/" "$build/corpus/$t" >"$build/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then status=1; echo "${targets[$i]}: FOUND something, see $build/${targets[$i]}.log"; fi
done
for t in "${targets[@]}"; do echo "$t: $(grep -E '^#[0-9]+.*(DONE|pulse|NEW)' "$build/$t.log" | tail -1)"; done
exit $status
