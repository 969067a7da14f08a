#!/usr/bin/env bash
# Sets the machine up, then builds and runs every test: the full build through CTest, the circuit
# core again under ASan+UBSan, the threading tests under TSan (the processor's, with JUCE, in a
# tree of their own), the real-time tests under RealtimeSanitizer (in the full build), and each
# fuzz target for a short bounded time on its seed corpus. Every tree is built with the project's
# warnings as errors (QRN_WERROR).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

fuzz_seconds=${QRN_FUZZ_SECONDS:-20}
step() { echo; echo "=== $* ==="; }

step "layout of the sources (.clang-format)"
scripts/check_format.sh

step "build and test (release, with the plug-in)"
# The real-time tests (label rtsan) run here too, linked against the RealtimeSanitizer runtime
# when libclang-rt-19-dev provides it.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRN_RTSAN=ON -DQRN_WERROR=ON >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"

step "circuit core under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQRN_WITH_JUCE=OFF -DQRN_BENCH=OFF -DQRN_SANITIZE=ON -DQRN_WERROR=ON >/dev/null
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)"

step "threading tests under ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRN_WITH_JUCE=OFF -DQRN_BENCH=OFF -DQRN_TSAN=ON -DQRN_WERROR=ON >/dev/null
# Only the programs holding a suite whose name has 'Threads' (the tests run below) are built.
tsan_programs=$(grep -lE '^TEST(_F)?\([A-Za-z]*Threads' tests/{core,sim,picture,dossier}/*_test.cpp \
  | sed -E 's#^tests/([a-z]+)/(.*)\.cpp$#\1_\2#')
cmake --build build-tsan --target $tsan_programs
# grep reads the whole listing: with -q it would stop at the first match, and ctest, writing on,
# would end on a broken pipe, which pipefail takes for no tests at all.
if ctest --test-dir build-tsan -N -R 'Threads' | grep 'Test *#' >/dev/null; then
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -R 'Threads'
fi

step "the processor's threaded tests under ThreadSanitizer (JUCE included)"
# One test program: the audio thread, the message thread and a host thread on one processor.
# Only what that program needs is built in this tree.
cmake -S . -B build-tsan-plugin -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRN_BENCH=OFF -DQRN_TSAN=ON -DQRN_WERROR=ON >/dev/null
cmake --build build-tsan-plugin --target plugin_processor_threads_test
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan-plugin/tests/plugin/plugin_processor_threads_test

step "fuzz targets (${fuzz_seconds} s each, $(nproc) at a time)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRN_FUZZ=ON -DQRN_WITH_JUCE=OFF -DQRN_WERROR=ON >/dev/null
cmake --build build-fuzz
# Each target works on a copy of its seed corpus, so that a run never grows the committed one,
# and leaves its exit status beside its log.
fuzz() {
  local name=$1 work status=0
  work=$(mktemp -d)
  cp -r "tests/fuzz/corpus/${name%_fuzz}"/. "$work"/ 2>/dev/null || true
  ASAN_OPTIONS=detect_leaks=1 build-fuzz/tests/fuzz/"$name" -max_total_time="$fuzz_seconds" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "$work" 2>build-fuzz/"$name".log || status=$?
  rm -rf "$work"
  echo "$status" >build-fuzz/"$name".status
}
fuzz_names=()
for src in tests/fuzz/*_fuzz.cpp; do
  [ -e "$src" ] || continue
  name=$(basename "$src" .cpp)
  rm -f build-fuzz/"$name".status
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  echo "fuzz: $name"
  fuzz "$name" &
  fuzz_names+=("$name")
done
wait
fuzz_failed=0
for name in "${fuzz_names[@]}"; do
  if [ "$(cat build-fuzz/"$name".status 2>/dev/null)" != 0 ]; then
    echo "fuzz: $name failed"
    tail -60 build-fuzz/"$name".log
    fuzz_failed=1
  fi
done
[ "$fuzz_failed" -eq 0 ] || exit 1

echo; echo "all tests passed"
