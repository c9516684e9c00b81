#!/usr/bin/env bash
# Checks with clang-format (.clang-format at the root) the C++ lines a change touches: the
# branch's changes against main (committed or not) when it has any, else those of the last
# commit; nothing to check on a checkout without history. Only changed lines are checked, so an
# edit never asks to reformat a whole older file. Exits non-zero and shows the wanted form
# when a changed line is not formatted.
#   scripts/check-format.sh           the changed lines
#   scripts/check-format.sh --all     every C++ file of the repository, whole
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

if [ "${1:-}" = "--all" ]; then
  status=0
  while IFS= read -r -d '' file; do
    clang-format --dry-run --Werror "$file" || status=1
  done < <(git ls-files -z -- '*.cpp' '*.h')
  [ $status -eq 0 ] || echo "Files above are not formatted: run clang-format -i on them." >&2
  exit $status
fi

git rev-parse --git-dir >/dev/null 2>&1 || exit 0
base=""
if git rev-parse -q --verify main >/dev/null && [ -n "$(git diff --name-only main -- '*.cpp' '*.h')" ]; then
  base="$(git merge-base main HEAD)"
elif git rev-parse -q --verify HEAD~1 >/dev/null; then
  base="HEAD~1"
fi
[ -n "$base" ] || exit 0

status=0
while IFS= read -r file; do
  [ -f "$file" ] || continue
  # "@@ -a,b +start,count @@": the changed lines of the new text, as --lines=first:last.
  mapfile -t lines < <(git diff -U0 "$base" -- "$file" |
    sed -n 's/^@@ -[0-9,]* +\([0-9]*\)\(,\([0-9]*\)\)\{0,1\} @@.*/\1 \3/p' |
    awk '{ count = ($2 == "") ? 1 : $2; if (count > 0) printf "--lines=%d:%d\n", $1, $1 + count - 1 }')
  [ ${#lines[@]} -gt 0 ] || continue
  if ! clang-format --dry-run --Werror "${lines[@]}" "$file"; then
    status=1
  fi
done < <(git diff --name-only --diff-filter=AM "$base" -- '*.cpp' '*.h')

if [ $status -ne 0 ]; then
  echo "Changed lines above are not formatted: run clang-format -i on those files (or on the lines you changed)." >&2
fi
exit $status
