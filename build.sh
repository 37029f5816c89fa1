#!/usr/bin/env bash
# One entry point for set-up, build, run and test on a Debian machine.
#   ./build.sh run      install what is missing, build, start Voxtra
#   ./build.sh test     install what is missing, build, run every test
#   ./build.sh sanitize the whole test suite once more under ASan + UBSan
#   ./build.sh fuzz     build the fuzz targets with clang and run each briefly on its seeds
#   ./build.sh bench    build and run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)
jobs=$(nproc)

packages=(cmake ninja-build g++ clang pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libsodium-dev libpugixml-dev libxml2-dev libcurl4-openssl-dev libeigen3-dev
  libwxgtk3.2-dev libcairo2-dev libpango1.0-dev libpcap-dev libclang-rt-14-dev
  xvfb xauth libxml2-utils gdal-bin proj-bin)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_tests() {
  local dir=$1
  # GUI tests need a display; everything else runs without one.
  if command -v xvfb-run >/dev/null && [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  else
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  fi
}

mode=${1:-test}
case "$mode" in
  run)
    install_missing
    configure_and_build build
    if [ -x build/app/voxtra ]; then
      exec build/app/voxtra "${@:2}"
    fi
    echo "Voxtra's window is not part of this build yet: the data libraries and their tests are built (./build.sh test)."
    ;;
  test)
    install_missing
    configure_and_build build
    run_tests build
    ;;
  sanitize)
    install_missing
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DQUELLION_SANITIZE=ON -DQUELLION_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan
    ;;
  fuzz)
    install_missing
    configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DQUELLION_FUZZ=ON -DQUELLION_BENCH=OFF -DQUELLION_GUI=OFF
    for f in build-fuzz/tests/fuzz/fuzz_*; do
      [ -x "$f" ] || continue
      name=$(basename "$f"); name=${name#fuzz_}
      seeds="$top/tests/fuzz/seeds/$name"
      corpus=$(mktemp -d)
      mkdir -p "$corpus.home"
      [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
      echo "fuzzing $name"
      QUELLION_HOME="$corpus.home" "$f" -max_total_time="${FUZZ_SECONDS:-30}" -rss_limit_mb=2048 -print_final_stats=0 "$corpus" 2>&1 | tail -n 3
      rm -rf "$corpus" "$corpus.home"
    done
    ;;
  bench)
    install_missing
    configure_and_build build-release -DCMAKE_BUILD_TYPE=Release
    for b in build-release/bench/bench_*; do [ -x "$b" ] && "$b"; done
    ;;
  *)
    echo "usage: $0 run|test|sanitize|fuzz|bench" >&2
    exit 2
    ;;
esac
