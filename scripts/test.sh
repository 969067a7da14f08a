#!/usr/bin/env bash
# Sets the machine up, then builds and runs every test, stage by stage:
#   format       the layout of the sources (.clang-format)
#   build        the full build and every test through CTest, the real-time tests (RealtimeSanitizer)
#                included
#   asan         the circuit core again under ASan+UBSan
#   tsan         the threading tests without JUCE under TSan
#   tsan-plugin  the interface's and the processor's threading tests under TSan, JUCE included (the
#                two TSan stages share one tree)
#   fuzz         each fuzz target for a short bounded time on its seed corpus
# With no argument every stage runs, in that order; `scripts/test.sh <stage>` runs that one alone.
# Every tree is built with the project's warnings as errors (QRN_WERROR).
set -euo pipefail
cd "$(dirname "$0")/.."

stages=(format build asan tsan tsan-plugin fuzz)
if (($# > 1)); then
  echo "usage: scripts/test.sh [stage]; stages: ${stages[*]}" >&2
  exit 2
fi
if (($# == 1)); then
  # Only a stage's own name: anything else fails rather than run no stage and pass.
  known=0
  for stage in "${stages[@]}"; do [ "$1" = "$stage" ] && known=1; done
  if ((!known)); then
    echo "test: unknown stage '$1'; stages: ${stages[*]}" >&2
    exit 2
  fi
  stages=("$1")
fi

scripts/setup.sh

fuzz_seconds=${QRN_FUZZ_SECONDS:-20}
# The host state comes from any project file a user is handed: its two targets run longer, and a
# single input that takes more than a few seconds is a hang that fails the stage. From the seeds and
# the dictionary, the old parser's hangs were found within 3 to 26 s; 120 s keeps that margin within
# the whole command's time on two cores.
state_fuzz_seconds=${QRN_STATE_FUZZ_SECONDS:-120}
state_fuzz_targets=(plugin_state_fuzz host_state_fuzz)
# The two targets through the processor itself (a new instance for each input, then a save, read
# again by another) take some 0.1 s an input under the sanitizers: 60 s each gives their seeds and a
# few hundred mutations, within the whole command's time.
processor_fuzz_seconds=${QRN_PROCESSOR_FUZZ_SECONDS:-60}
processor_fuzz_targets=(processor_state_fuzz project_open_fuzz)
step() { echo; echo "=== $* ==="; }

stage_format() {
  step "layout of the sources (.clang-format)"
  scripts/check_format.sh
}

stage_build() {
  step "build and test (release, with the plug-in)"
  # The real-time tests (label rtsan) run here too, linked against the RealtimeSanitizer runtime
  # when libclang-rt-19-dev provides it.
  # Several sources to a unit (QRN_UNITY), whatever a quick loop left in the tree's cache.
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRN_RTSAN=ON -DQRN_WERROR=ON -DQRN_UNITY=ON >/dev/null
  cmake --build build
  ctest --test-dir build --output-on-failure -j "$(nproc)"
}

# The AddressSanitizer tests and the fuzz targets share one tree (build-asan/, clang): the libraries
# are compiled once, at -O2 with line tables, instrumented for both (the fuzzers' coverage as well),
# and without NDEBUG, so that the libraries' own checks (JSON's assertions) stay on; the test
# programs' own code at -O0.
configure_asan() {
  # A tree made before by another compiler (g++) is made again from scratch.
  if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt; then
    rm -rf build-asan
  fi
  CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1" \
    -DQRN_WITH_JUCE=OFF -DQRN_BENCH=OFF -DQRN_SANITIZE=ON -DQRN_FUZZ=ON -DQRN_WERROR=ON >/dev/null
}

stage_asan() {
  step "circuit core under AddressSanitizer and UndefinedBehaviorSanitizer"
  configure_asan
  cmake --build build-asan --target qrn_unit_tests
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
}

# Both ThreadSanitizer stages share one tree (build-tsan/, JUCE included), so that the libraries
# below the interface are compiled with ThreadSanitizer once for both. It compiles at -O1 (with line
# tables): every memory access is instrumented at any level, and JUCE's modules compile in 40 % less
# time than at -O2. QRN_WITH_JUCE is said each time: a tree made without JUCE (as the tsan stage's
# once was) would otherwise keep its cached choice.
configure_tsan() {
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DQRN_WITH_JUCE=ON -DQRN_BENCH=OFF -DQRN_TSAN=ON \
    -DQRN_WERROR=ON >/dev/null
}

# The programs holding threading tests carry the CTest label "threads" (tests/CMakeLists.txt lists
# them); the target qrn_thread_tests_without_juce builds those of the folders below the interface,
# qrn_thread_tests_<folder> those of one folder. A label that selects nothing fails the stage
# instead of passing it; a program the stage did not build has no label and is never selected.
stage_tsan() {
  step "threading tests without JUCE under ThreadSanitizer"
  configure_tsan
  cmake --build build-tsan --target qrn_thread_tests_without_juce
  TSAN_OPTIONS=halt_on_error=1 \
    ctest --test-dir build-tsan --output-on-failure --no-tests=error -L '^threads$' -LE '^(ui|plugin)$'
}

stage_tsan_plugin() {
  step "the interface's and the processor's threaded tests under ThreadSanitizer (JUCE included)"
  # The frequency worker's thread and the text service read while the language changes; the audio
  # thread, the message thread and a host thread on one processor. Only the threading programs of
  # the interface and the plug-in are built for this stage.
  configure_tsan
  cmake --build build-tsan --target qrn_thread_tests_ui qrn_thread_tests_plugin
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build-tsan --output-on-failure --no-tests=error -L '^threads$' -L '^(ui|plugin)$'
}

stage_fuzz() {
  step "fuzz targets (${state_fuzz_targets[*]} ${state_fuzz_seconds} s, ${processor_fuzz_targets[*]} ${processor_fuzz_seconds} s, the others ${fuzz_seconds} s; $(nproc) at a time)"
  configure_asan
  cmake --build build-asan --target qrn_fuzz_targets
  # Each target works on a copy of its seed corpus, so that a run never grows the committed one,
  # and leaves its exit status beside its log.
  fuzz() {
    local name=$1 work status=0 seconds=$fuzz_seconds timeout=10 rss=2048 options=()
    if [[ " ${state_fuzz_targets[*]} " == *" $name "* ]]; then
      seconds=$state_fuzz_seconds
      timeout=5
    fi
    if [ "$name" = plugin_state_fuzz ]; then
      # The state's whole door is bounded by the state's size: one allocation beyond 64 MB, or a
      # process beyond 768 MB, is a finding (claimed sizes read on trust once took gigabytes).
      rss=768
      options+=(-malloc_limit_mb=64)
    fi
    if [[ " ${processor_fuzz_targets[*]} " == *" $name "* ]]; then
      # What is saved after a read is bounded by what was read: an input of a few kilobytes that
      # makes one allocation beyond 64 MB, or takes the process (about 280 MB with the framework
      # and the sanitizers' own) beyond 512 MB, is a finding.
      seconds=$processor_fuzz_seconds
      timeout=5
      rss=512
      options+=(-malloc_limit_mb=64)
    fi
    # A target's dictionary (tests/fuzz/<name>.dict) lets mutations build its tokens whole.
    [ -f "tests/fuzz/${name%_fuzz}.dict" ] && options+=(-dict="tests/fuzz/${name%_fuzz}.dict")
    work=$(mktemp -d)
    cp -r "tests/fuzz/corpus/${name%_fuzz}"/. "$work"/ 2>/dev/null || true
    ASAN_OPTIONS=detect_leaks=1 build-asan/tests/fuzz/"$name" -max_total_time="$seconds" \
      -timeout="$timeout" -rss_limit_mb="$rss" -print_final_stats=0 "${options[@]}" "$work" \
      2>build-asan/"$name".log || status=$?
    rm -rf "$work"
    echo "$status" >build-asan/"$name".status
  }
  # The long runs start first, so that the short ones fill the other cores meanwhile.
  local fuzz_names=() name src all=()
  all=("${state_fuzz_targets[@]}" "${processor_fuzz_targets[@]}")
  for src in tests/fuzz/*_fuzz.cpp; do
    [ -e "$src" ] || continue
    name=$(basename "$src" .cpp)
    [[ " ${all[*]} " == *" $name "* ]] || all+=("$name")
  done
  for name in "${all[@]}"; do
    [ -e "tests/fuzz/$name.cpp" ] || continue
    rm -f build-asan/"$name".status
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
    echo "fuzz: $name"
    fuzz "$name" &
    fuzz_names+=("$name")
  done
  wait
  local fuzz_failed=0
  for name in "${fuzz_names[@]}"; do
    if [ "$(cat build-asan/"$name".status 2>/dev/null)" != 0 ]; then
      echo "fuzz: $name failed"
      tail -60 build-asan/"$name".log
      fuzz_failed=1
    fi
  done
  [ "$fuzz_failed" -eq 0 ] || exit 1
}

# Each stage's time, said as it ends and again together at the end (the set-up's time is in the
# total only).
minutes() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }
timings=()
for stage in "${stages[@]}"; do
  started=$SECONDS
  "stage_${stage//-/_}"
  took=$((SECONDS - started))
  timings+=("$(printf '%-12s %s' "$stage" "$(minutes "$took")")")
  echo "--- stage $stage: $(minutes "$took")"
done

echo
for line in "${timings[@]}"; do echo "$line"; done
echo "$(printf '%-12s %s' total "$(minutes "$SECONDS")")"
if ((${#stages[@]} == 1)); then
  echo; echo "stage ${stages[0]} passed"
else
  echo; echo "all tests passed"
fi
