#!/usr/bin/env bash
# Checks with clang-format (.clang-format at the root) that every C++ file of the repository is
# formatted, whole. Exits non-zero and names the files that are not, with the wanted form.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

if ! git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r -P "$(nproc)" -n 16 clang-format --dry-run --Werror; then
  echo "Files above are not formatted: run clang-format -i on them." >&2
  exit 1
fi

# A path turns into text only through platform::Utf8FromPath and text into a path only through
# platform::PathFromUtf8: on Windows a narrow path is read in the ANSI code page, so "São João"
# names another folder. Outside lib/platform, none of these may appear.
narrow_path='\.(generic_)?string\(\)|filesystem::path\([^)]|\bfs::path\([^)]|\b_?w?fopen\(|\bfreopen\('
narrow_path+='|\b(CreateFile|CreateDirectory|DeleteFile|MoveFile|MoveFileEx|CopyFile|GetFileAttributes|GetFileAttributesEx'
narrow_path+='|SetFileAttributes|FindFirstFile|LoadLibrary|LoadLibraryEx|GetModuleFileName|CreateProcess|ShellExecute'
narrow_path+='|ShellExecuteEx|GetFullPathName|GetTempPath|SetCurrentDirectory|GetCurrentDirectory|RemoveDirectory'
narrow_path+='|GetNamedSecurityInfo|SetNamedSecurityInfo|OpenService|CreateService|GetEnvironmentVariable)A\('
if git ls-files -z -- '*.cpp' '*.h' ':!lib/platform/' | xargs -0 -r grep -nE "$narrow_path"; then
  echo "Lines above turn a path into narrow text or back: use platform::Utf8FromPath / platform::PathFromUtf8." >&2
  exit 1
fi
