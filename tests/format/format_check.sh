#!/usr/bin/env bash
# Every C++ file of the tree is as the project's .clang-format lays it out; names the files that
# are not. Skipped (77) where clang-format or the file list cannot be had.
set -uo pipefail
top=$1
command -v clang-format >/dev/null || exit 77
cd "$top" || exit 1
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || exit 77
mapfile -t files < <(git ls-files '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || exit 77
report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 40 -P 4 clang-format --dry-run --Werror 2>&1)
if [ -n "$report" ]; then
  echo "not laid out as .clang-format says (clang-format -i fixes them):"
  grep -o '^[^:]*:[0-9]*' <<<"$report" | sort -u | head -n 200
  exit 1
fi
