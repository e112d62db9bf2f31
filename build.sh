#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root), builds the engine and runs it.
#   bash build.sh test   install what is missing, build, run every test (also under the sanitizers)
#   bash build.sh run    install what is missing, build, run the player's main job
set -euo pipefail

cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc)

PACKAGES=(build-essential cmake ninja-build ccache pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev libglm-dev
          zlib1g-dev libssl-dev libsdl2-dev
          clang libclang-rt-14-dev)

install_packages() {
    local missing=()
    for package in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$package")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq "${missing[@]}"
    fi
}

# configure_and_build DIR [cmake options...]
configure_and_build() {
    local dir=$1
    shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

run_tests() {
    local status=0
    configure_and_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
    (cd build/release && ctest -j "$JOBS" --output-on-failure) || status=1

    configure_and_build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON \
        -DENGINE_BUILD_BENCHMARKS=OFF
    (cd build/sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest -j "$JOBS" --output-on-failure) || status=1

    # ThreadSanitizer: the executables labelled "concurrency" only.
    configure_and_build build/tsan -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE_THREAD=ON \
        -DENGINE_BUILD_BENCHMARKS=OFF
    (cd build/tsan && TSAN_OPTIONS=halt_on_error=1 ctest -j "$JOBS" -L concurrency --output-on-failure) \
        || status=1
    return $status
}

run_main() {
    configure_and_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # Until the player executable exists, the main job is the engine core's benchmark suite.
    build/release/Benchmarks/EngineBenchmarks --benchmark_min_time=0.05
}

install_packages
case "${1:-}" in
    test) run_tests ;;
    run) run_main ;;
    *)
        echo "usage: bash build.sh test|run" >&2
        exit 2
        ;;
esac
