#!/usr/bin/env bash
# Builds the libraries and their unit tests with ThreadSanitizer into build-tsan/ and runs the
# suites whose code shares state between threads; exits non-zero on a race or a failed test.
# Extra arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
suites=(foundation_tests issuerapi_tests)
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORIEL_SANITIZE_THREAD=ON \
  -DORIEL_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build-tsan" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${suites[@]}"
cd "$root/build-tsan"
labels="$(IFS='|'; echo "${suites[*]}")"
ctest --output-on-failure -j"$(nproc)" -L "^(${labels})\$" "$@"
