#!/usr/bin/env bash
# One entry point for set-up, build, run and test on a Debian machine.
#   ./build.sh run      install what is missing, build, start Voxtra
#   ./build.sh test     install what is missing, build, run every test
#   ./build.sh sanitize the whole test suite once more under ASan + UBSan
#   ./build.sh fuzz     build the fuzz targets with clang and run each briefly on its seeds
#   ./build.sh bench    build and run the benchmarks
# JOBS sets the number of parallel jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)
jobs=${JOBS:-$(nproc)}

# What each mode needs; every build compiles the benchmarks too, so the benchmark library is
# part of the build's own set.
build_packages=(cmake ninja-build g++ pkg-config libsqlite3-dev libsodium-dev libpugixml-dev
  libxml2-dev libeigen3-dev libbenchmark-dev libcurl4-openssl-dev libcairo2-dev libpango1.0-dev libpng-dev
  libwxgtk3.2-dev libgtk-3-dev libpcap-dev libjpeg62-turbo-dev libgif-dev nlohmann-json3-dev)
test_packages=(libgtest-dev libgmock-dev clang-format locales libxml2-utils gdal-bin libssl-dev python3-vtk9 python3-ezdxf
  xvfb xauth poppler-utils x11-utils x11-apps xdotool fonts-dejavu-core sqlite3 openbox
  dbus at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pil)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# libFuzzer's runtime comes with the clang release that is installed, whichever that is.
install_clang_with_runtime() {
  install_missing clang
  local major
  major=$(clang -dumpversion | cut -d. -f1)
  install_missing "libclang-rt-$major-dev"
}

configure_and_build() {
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# Runs a command with a home folder of its own and, as root, a /dev/shm of its own, and fails
# when it left anything in either: no test may meet or leave the user's files or the blocks that
# the user's programs hand over. Without root the blocks that the run added to the machine's
# /dev/shm are told instead.
in_fresh_places() {
  local home shm_report rc=0
  home=$(mktemp -d)
  shm_report=$(mktemp)
  local private=0 before=()
  if [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null; then
    private=1
    # The listing is taken inside, before the mount goes with the command's processes.
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_RUNTIME_DIR HOME="$home" \
      unshare --mount --propagation private -- sh -c \
      'report=$1; shift; mount -t tmpfs -o mode=1777 tmpfs /dev/shm || exit 1; rc=0; "$@" || rc=$?
       ls -A /dev/shm >"$report"; exit $rc' sh "$shm_report" "$@" || rc=$?
  else
    mapfile -t before < <(ls -A /dev/shm 2>/dev/null)
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_RUNTIME_DIR HOME="$home" "$@" || rc=$?
    ls -A /dev/shm 2>/dev/null | grep -vxF -f <(printf '%s\n' "${before[@]}" "") >"$shm_report" || true
  fi
  if [ -s "$shm_report" ]; then
    if [ $private = 1 ]; then echo "The tests left in /dev/shm:"; else echo "The run added to /dev/shm:"; fi
    sed 's/^/  /' "$shm_report"
    rc=1
  fi
  if [ -n "$(find "$home" -mindepth 1 -print -quit)" ]; then
    echo "The tests left in the home folder:"
    (cd "$home" && find . -mindepth 1 | sort | sed 's/^\.\//  /' | head -n 50)
    rc=1
  fi
  rm -rf "$home" "$shm_report"
  return $rc
}

run_tests() {
  local dir=$1
  # GUI tests need a display; everything else runs without one.
  local display=()
  if command -v xvfb-run >/dev/null && [ -z "${DISPLAY:-}" ]; then
    display=(xvfb-run -a)
  fi
  in_fresh_places "${display[@]}" ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

# Each test program run whole in one process, its tests in a shuffled order, once per fixed seed:
# a test that leans on what another left behind fails under some order. SHUFFLE_SEEDS replaces
# the fixed seeds (37 is one whose order once found such a test).
run_shuffled() {
  local dir=$1
  # The programs run side by side; each program's seeds run one after the other, so no test runs
  # beside itself.
  local programs=()
  for t in "$dir"/tests/test_* "$dir"/bin/test_*; do
    [ -f "$t" ] && [ -x "$t" ] && programs+=("$t")
  done
  run_side_by_side shuffle_program "${programs[@]}"
}

shuffle_program() {
  local t=$1 seeds result=0 log
  read -r -a seeds <<<"${SHUFFLE_SEEDS:-1 2 3 5 8 13 37 101}"
  log=$(mktemp)
  for seed in "${seeds[@]}"; do
    # A whole program gets 15 minutes: a test that hangs in some order fails instead of stalling.
    if ! timeout 900 "$t" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 >"$log" 2>&1; then
      echo "$(basename "$t") failed with --gtest_shuffle --gtest_random_seed=$seed:"
      grep -E '^\[  FAILED  \]|Failure' "$log" | head -n 40
      result=1
    fi
  done
  rm -f "$log"
  return $result
}

# Runs `command item` for each item, as many at a time as there are jobs, and prints each one's
# report whole, in the items' order; non-zero when any of them failed.
run_side_by_side() {
  local command=$1
  shift
  local reports i=0 item
  reports=$(mktemp -d)
  trap 'rm -rf "$reports"' EXIT
  for item in "$@"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
      wait -n || true
    done
    (
      if "$command" "$item" >"$reports/$i.txt" 2>&1; then echo 0; else echo 1; fi >"$reports/$i.rc"
    ) &
    i=$((i + 1))
  done
  wait
  local failed=0
  for ((i = 0; i < $#; i++)); do
    cat "$reports/$i.txt"
    [ "$(cat "$reports/$i.rc" 2>/dev/null)" = 0 ] || failed=1
  done
  rm -rf "$reports"
  trap - EXIT
  return $failed
}

# Each target runs on a copy of its seeds in a temporary folder that is removed however the run
# ends; a crash leaves its input and the whole log, stack included, in build-fuzz/crashes/.
# Prints what the target found and returns non-zero when it failed.
fuzz_target() {
  local f=$1 crashes="$top/build-fuzz/crashes"
  local name
  name=$(basename "$f"); name=${name#fuzz_}
  # In memory where the machine has it: targets write trace files with syncs at every input.
  # Not local: the removal at exit runs after the function has returned (each target runs in a
  # shell of its own).
  work=$( { [ -d /dev/shm ] && mktemp -d -p /dev/shm; } 2>/dev/null || mktemp -d)
  trap 'rm -rf "${work:-}"' EXIT
  mkdir -p "$work/corpus" "$work/home" "$work/tmp"
  [ -d "$top/tests/fuzz/seeds/$name" ] && cp -r "$top/tests/fuzz/seeds/$name"/. "$work/corpus"/
  echo "fuzzing $name"
  local log="$crashes/$name.log"
  # FUZZ_SECONDS_<name> gives one target a time of its own.
  local seconds_var="FUZZ_SECONDS_$name"
  local seconds=${!seconds_var:-${FUZZ_SECONDS:-30}}
  # The section file seeds hold a file of ten thousand boring blocks, and inputs as long as it
  # cost a third of a second each under the sanitizers: shorter inputs try many more paths.
  local limits=()
  [ "$name" = section_file ] && limits=(-max_len=16384)
  # Every seed is run once whole first, so a seed that the length cap cuts still catches a
  # reader turning slow on it (the time-out) before the capped run.
  local seeds=()
  mapfile -t seeds < <(find "$work/corpus" -type f)
  if { [ ${#seeds[@]} -eq 0 ] || TMPDIR="$work/tmp" QUELLION_HOME="$work/home" HOME="$work/home" "$f" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$crashes/$name-" "${seeds[@]}" >"$log" 2>&1; } &&
    TMPDIR="$work/tmp" QUELLION_HOME="$work/home" HOME="$work/home" "$f" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    "${limits[@]}" -print_final_stats=0 -artifact_prefix="$crashes/$name-" "$work/corpus" >>"$log" 2>&1; then
    tail -n 2 "$log"
    rm -f "$log"
  else
    echo "fuzz_$name failed; its log and input are in $crashes:"
    tail -n 60 "$log"
    return 1
  fi
}

# The targets run side by side, each on a processor of its own.
run_fuzzers() {
  mkdir -p "$top/build-fuzz/crashes"
  local targets=()
  for f in build-fuzz/tests/fuzz/fuzz_*; do
    [ -x "$f" ] && targets+=("$f")
  done
  run_side_by_side fuzz_target "${targets[@]}"
}

mode=${1:-test}
case "$mode" in
  run)
    install_missing "${build_packages[@]}"
    configure_and_build build
    if [ -x build/bin/voxtra ]; then
      exec build/bin/voxtra "${@:2}"
    fi
    echo "voxtra was not built: wxWidgets (libwxgtk3.2-dev) is missing or the build was configured with -DQUELLION_GUI=OFF." >&2
    exit 1
    ;;
  test)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    configure_and_build build
    run_tests build
    ;;
  shuffle)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    configure_and_build build
    run_shuffled build
    ;;
  sanitize)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DQUELLION_SANITIZE=ON -DQUELLION_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$top/tests/sanitizer/lsan.supp" \
      UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan
    ;;
  fuzz)
    install_missing "${build_packages[@]}"
    install_clang_with_runtime
    configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DQUELLION_FUZZ=ON -DQUELLION_BENCH=OFF -DQUELLION_GUI=OFF
    run_fuzzers
    ;;
  bench)
    install_missing "${build_packages[@]}"
    configure_and_build build-release -DCMAKE_BUILD_TYPE=Release
    for b in build-release/bench/bench_*; do [ -x "$b" ] && "$b"; done
    ;;
  *)
    echo "usage: $0 run|test|shuffle|sanitize|fuzz|bench" >&2
    exit 2
    ;;
esac
