#!/usr/bin/env bash
# Checks, without changing any file, that the project's own C++ sources are laid out as
# .clang-format says (clang-format 14, which scripts/setup.sh installs). Lists the files that are
# not and exits 1; `clang-format -i <file>` lays one out.
#
# Checked: every .cpp and .h under the source folders, the tests and the benchmarks. Not checked:
# the build trees (outside these folders), the fuzzers' seed corpora (inputs, not code) and
# bench/baseline, the engine as it was, kept unchanged beside the current one as the benchmarks'
# baseline: it is a record of the old code, not code anyone edits.
set -euo pipefail
cd "$(dirname "$0")/.."

format=${CLANG_FORMAT:-clang-format}
command -v "$format" >/dev/null || { echo "check_format: $format not found (scripts/setup.sh installs it)"; exit 2; }
# A broken .clang-format would fail every file below for the wrong reason.
"$format" --dump-config >/dev/null || { echo "check_format: $format cannot read .clang-format"; exit 2; }

mapfile -d '' files < <(find core sim session picture texts dossier ui plugin tests bench \
  \( -path tests/fuzz/corpus -o -path bench/baseline -o \( -type d -name 'build*' \) \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

# clang-format takes a moment to start (a third of a second, more than most files take to check):
# the files go in batches, one process a batch and as many at a time as there are cores, and only
# the files of a batch that failed are checked again one by one, to name them.
check() { "$format" --dry-run --Werror "$@" >/dev/null 2>&1; }
export -f check
export format
mapfile -d '' failed < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 48 -P "$(nproc)" bash -c 'check "$@" || printf "%s\0" "$@"' batch)
unformatted=()
for file in "${failed[@]}"; do
  check "$file" || unformatted+=("$file")
done

if ((${#unformatted[@]})); then
  echo "check_format: ${#unformatted[@]} of ${#files[@]} files are not formatted:"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "check_format: all ${#files[@]} files are formatted"
