#!/usr/bin/env bash
# Builds the libraries and their unit tests with ThreadSanitizer into build-tsan/ and runs the
# suites whose code shares state between threads; exits non-zero on a race or a failed test.
# Extra arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
suites=(foundation_tests issuerapi_tests)
cd "$root"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${suites[@]}"
cd "$root/build-tsan"
labels="$(IFS='|'; echo "${suites[*]}")"
ctest --output-on-failure -j"$(nproc)" -L "^(${labels})\$" "$@"
