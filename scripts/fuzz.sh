#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer into build-fuzz/ and runs each for a given time,
# at most two at once, starting from seeds taken from the test fixtures. Crashing inputs land in
# build-fuzz/crashes/<target>/; exits non-zero when any target found one.
#   scripts/fuzz.sh [seconds per target, default 60] [target name...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="$root/build-fuzz"
parallel="${FUZZ_PARALLEL:-2}"

"$root/scripts/setup.sh"
# clang is needed only here, so the normal set-up does not install it.
if ! command -v clang++ >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends clang
fi

cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${FUZZ_BUILD_JOBS:-4}"

# Seeds: the literal texts of the tests that feed each reader, one file per literal (perl is part
# of every Debian system). Date-time seeds start with the byte that picks the date order.
seed_dir() {
  local target="$1" dir="$build/seeds/$1"
  rm -rf "$dir" && mkdir -p "$dir"
  case "$target" in
    fuzz_json_*)
      # Whole documents of the fixtures folder are copied as they are.
      cp "$root"/tests/issuerapi/fixtures/*.json "$dir"/ 2>/dev/null || true
      perl -ne 'while (/R"\((.*?)\)"/g) { print "$1\n" }' "$root"/tests/issuerapi/*.cpp "$root"/tests/monitor/*.cpp ;;
    fuzz_ini)
      # Runs of lines holding only a literal make one file; a literal with "[" or "=" is one too.
      perl -ne 'if (/^\s*"((?:[^"\\]|\\.)*)"\s*[;,)]*\s*$/) { $run .= $1; next }
                print "$run\n" if $run; $run = "";
                while (/"((?:[^"\\]|\\.)*[=\[](?:[^"\\]|\\.)*)"/g) { print "$1\n" }
                END { print "$run\n" if $run }' "$root"/tests/platform/TestIniFile.cpp ;;
    fuzz_datahora)
      perl -ne 'while (/"([^"\\]{1,40})"/g) { print "\\x00$1\n\\x01$1\n" }' "$root"/tests/foundation/TestDateTimeParse.cpp ;;
  esac | sort -u | while IFS= read -r line; do
    printf '%b' "$line" >"$dir/$(printf '%s' "$line" | md5sum | cut -c1-16)"
  done
  echo "$dir"
}

run_target() {
  local target="$1" seeds corpus="$build/corpus/$1" crashes="$build/crashes/$1"
  seeds="$(seed_dir "$target")"
  mkdir -p "$corpus" "$crashes"
  # fork mode with ignore_crashes keeps looking after the first crash, so one run reports them all.
  # The INI target rewrites its file on every input: memory-backed when the machine has it.
  [ -d /dev/shm ] && export TMPDIR=/dev/shm
  "$build/fuzz/$target" "$corpus" "$seeds" -max_total_time="$seconds" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 \
    -ignore_ooms=1 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$crashes/" >"$build/$target.log" 2>&1 || true
  local found
  found=$(find "$crashes" -type f | wc -l)
  echo "$target: $(grep -o 'cov: [0-9]*' "$build/$target.log" | tail -1), $found crash/timeout/oom input(s)"
}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$t")"); done
fi

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
  run_target "$target" &
done
wait

[ -z "$(find "$build/crashes" -type f 2>/dev/null)" ]
