#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root), builds the engine and runs it.
#   bash build.sh test   install what is missing, build, run every test (also under the sanitizers)
#   bash build.sh run    install what is missing, build, run the sample game windowed on OpenGL
#   bash build.sh run gles20|gles11|d3d9|d3d11   the same on another graphics device (Direct3D 9 and 11
#                        through the Winelib player under Wine)
set -euo pipefail

cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc)

PACKAGES=(build-essential cmake ninja-build ccache pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev libglm-dev
          zlib1g-dev libssl-dev libsdl2-dev libegl-dev libgles-dev libgles1 libgl-dev libgl1-mesa-dri libegl-mesa0 xvfb xdotool x11-utils xclip libgtk-3-dev mesa-utils
          clang libclang-rt-14-dev lld
          libmono-2.0-dev mono-runtime mono-mcs
          liblzma-dev xz-utils libcurl4-openssl-dev libenet-dev ca-certificates python3 openssl iproute2
          libbullet-dev libmeshoptimizer-dev libpng-dev libjpeg62-turbo-dev libjpeg-turbo-progs pngcheck python3-pil python3-numpy python3-scipy libx11-dev
          libopenal-dev libasound2-dev libvorbis-dev libogg-dev libtheora-dev libv4l-dev sox vorbis-tools libsndfile1-dev pulseaudio pulseaudio-utils
          librecast-dev vkd3d-compiler
          libfreetype-dev libfontconfig-dev fontconfig fonts-dejavu-core fonts-liberation2 fonts-wqy-zenhei fonts-terminus-otb)
# Only the test command and the Direct3D runs need these: the Direct3D 9 and 11 devices, their test
# programs and the Winelib player are built with Wine's wineg++ against its headers and run under wine64
# (on Xvfb, listed above). The game itself runs on OpenGL.
WINE_PACKAGES=(wine64 wine64-tools libwine-dev)

# install_packages [extra package...]: PACKAGES and the extra ones.
install_packages() {
    local missing=()
    for package in "${PACKAGES[@]}" "$@"; do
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

# configure DIR [cmake options...]: configures DIR with Ninja.
configure() {
    local dir=$1 compiler=c++ option
    shift
    # A folder configured with another compiler starts afresh: CMake, changing a configured folder's
    # compiler, drops the other options given with it (the build type among them). The cache holds the
    # compiler's full path after the first configure and its name as given after each one that follows.
    for option in "$@"; do
        case $option in -DCMAKE_CXX_COMPILER=*) compiler=${option#*=} ;; esac
    done
    if [ -f "$dir/CMakeCache.txt" ] &&
        ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=\($compiler\|$(command -v "$compiler")\)" "$dir/CMakeCache.txt"; then
        rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    fi
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

# configure_and_build DIR [cmake options...] [--target TARGET...]: builds everything unless targets
# are named.
configure_and_build() {
    local dir=$1 options=() targets=()
    shift
    while [ $# -gt 0 ] && [ "$1" != --target ]; do
        options+=("$1")
        shift
    done
    [ $# -gt 0 ] && targets=("$@")
    configure "$dir" "${options[@]}"
    cmake --build "$dir" -j "$JOBS" "${targets[@]}"
}

# Line tables without columns: reports and debuggers still name file and line, and the line tables are
# about 40 % smaller (a few hundred megabytes less disk over the build folders, at no cost in CPU).
LINE_TABLES_FLAGS="-g1 -gno-column-info"
LINE_TABLES_ONLY=("-DCMAKE_C_FLAGS_DEBUG=$LINE_TABLES_FLAGS" "-DCMAKE_CXX_FLAGS_DEBUG=$LINE_TABLES_FLAGS"
                  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 $LINE_TABLES_FLAGS -DNDEBUG"
                  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 $LINE_TABLES_FLAGS -DNDEBUG")
# Every build here uses clang: it compiles the engine's jumbo-build files in about a third less CPU time
# than gcc. The Direct3D devices' Winelib files are compiled by wineg++ (gcc) all the same.
CLANG=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
# The release build (tests and the sample game share it) keeps line tables only too: crash reports and
# debuggers still name files and lines, and the build costs markedly less CPU than with full debug info.
# It leaves out the benchmarks, which nothing here runs (about 80 s of CPU to compile and link); a build
# configured without this option builds them, for running them by hand.
RELEASE_OPTIONS=("${CLANG[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_BUILD_BENCHMARKS=OFF "${LINE_TABLES_ONLY[@]}")
SANITIZE_OPTIONS=("${CLANG[@]}" -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON -DENGINE_BUILD_FUZZERS=ON
                  -DENGINE_BUILD_BENCHMARKS=OFF "${LINE_TABLES_ONLY[@]}")

# Sets CHILDREN_CPU_SECONDS to the CPU seconds (user + system) used so far by the processes this shell
# has waited for. `times` must run in this shell (not in a command substitution) to see them.
CHILDREN_CPU_SECONDS=0
read_children_cpu_seconds() {
    local report
    report=$(mktemp)
    times >"$report"
    CHILDREN_CPU_SECONDS=$(tail -1 "$report" | awk '{ total = 0
        for (i = 1; i <= NF; i++) { split($i, part, "m"); total += part[1] * 60 + part[2] }
        printf "%.0f", total }')
    rm -f "$report"
}

free_space() {
    df -P -BM "$1" 2>/dev/null | awk 'NR == 2 { print $4 }'
}

# timed STEP COMMAND...: runs COMMAND and prints the wall and CPU time it took, so that a slow step of
# the test command shows at once. Returns COMMAND's status.
STEP_TIMES=()
timed() {
    local step=$1 start=$SECONDS cpu_before status=0
    shift
    read_children_cpu_seconds
    cpu_before=$CHILDREN_CPU_SECONDS
    "$@" || status=$?
    read_children_cpu_seconds
    # The free disk space after the step, because a full disk (or /tmp) fails tests in ways that
    # look like faults of their own: output captured through a temporary file comes back empty.
    # Printed at once too, so a run that a failed build stops still shows the steps before it.
    STEP_TIMES+=("$(printf '%-22s %5d s wall %6d s CPU  %s free, /tmp %s' "$step" $((SECONDS - start)) \
        $((CHILDREN_CPU_SECONDS - cpu_before)) "$(free_space .)" "$(free_space /tmp)")")
    echo "step: ${STEP_TIMES[-1]}"
    return $status
}

# Totals over every CTest run and fuzzer, printed as the command's closing line.
TOTAL_PASSED=0
TOTAL_FAILED=0

# run_ctest DIR [ctest options...]: runs CTest in DIR and adds its counts to the totals. A GoogleTest
# executable counts as the cases it ran (from the XML results it leaves in DIR/test-results), every
# other CTest test as one.
run_ctest() {
    local dir=$1 log status=0 counts cases
    shift
    log=$(mktemp)
    rm -rf "$dir/test-results"
    if ! (cd "$dir" && ctest -j "$JOBS" --output-on-failure "$@") 2>&1 | tee "$log"; then
        status=1
    fi
    counts=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' "$log" | tail -1)
    rm -f "$log"
    # Per results file: cases, failed cases; summed with the number of files that passed and failed.
    cases=$(cat "$dir"/test-results/*.xml 2>/dev/null | sed -n \
        's/^<testsuites tests="\([0-9]*\)" failures="\([0-9]*\)" disabled="[0-9]*" errors="\([0-9]*\)".*/\1 \2 \3/p' |
        awk '{ cases += $1; failed += $2 + $3; if ($2 + $3 > 0) failedFiles++; else passedFiles++ }
             END { printf "%d %d %d %d", cases, failed, passedFiles, failedFiles }')
    if [ -n "$counts" ]; then
        set -- $counts $cases
        # $1 CTest tests failed, $2 CTest tests run, $3 cases, $4 failed cases, $5/$6 files passed/failed
        TOTAL_FAILED=$((TOTAL_FAILED + $1 - $6 + $4))
        TOTAL_PASSED=$((TOTAL_PASSED + $2 - $1 - $5 + $3 - $4))
    fi
    return $status
}

# The layer check reads the includes, and the links of the libraries as CMake configures them for the
# release build: configured here, before anything is built (the build step's configure then re-runs it).
check_layers() {
    configure build/release "${RELEASE_OPTIONS[@]}" &&
        python3 Tools/layercheck/check_layers.py --build build/release
}

run_tests() {
    local status=0
    export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 TSAN_OPTIONS=halt_on_error=1
    # Mesa's software rasterizer as the GoogleTest executables set it up (Runtime/Testing/EngineTestMain.cpp),
    # for the players the shell tests start too: shaders compiled without LLVM's optimisation passes and
    # drawn on the calling thread. Same pixels, markedly less CPU on the tests' small windows.
    export GALLIVM_PERF=nopt LP_NUM_THREADS=0
    # One disk cache of Mesa's compiled shaders for the whole run. The tests give every run its own
    # XDG_CACHE_HOME, where Mesa keeps its cache by default, so each test compiled the same shaders with
    # LLVM again: the sample game's first start took twice the CPU of a start on a warm cache (under the
    # sanitizers, where LLVM's allocations go through their allocator, 11.7 against 6.1 CPU-seconds).
    export MESA_SHADER_CACHE_DIR="$ROOT/build/mesa-shader-cache"
    # A failing GoogleTest executable prints only its failed cases (and what they logged), so the cause
    # stands right under CTest's "Failed" line instead of after every passing case.
    export GTEST_BRIEF=1

    timed "layer check" check_layers || status=1
    timed "release build" configure_and_build build/release "${RELEASE_OPTIONS[@]}"
    timed "release tests" run_ctest build/release || status=1

    # The sanitizer builds keep line tables only (-g1): enough for their reports' file and line.
    # The fuzzers are built here too, from the same objects, instead of in a build of their own.
    # The tests labelled "release-only" run in the release build only (Player/CMakeLists.txt says why).
    timed "sanitize build" configure_and_build build/sanitize "${SANITIZE_OPTIONS[@]}"
    timed "sanitize tests" run_ctest build/sanitize -LE release-only || status=1

    # ThreadSanitizer: the executables labelled "concurrency" only.
    timed "tsan build" configure_and_build build/tsan "${CLANG[@]}" -DCMAKE_BUILD_TYPE=Debug \
        -DENGINE_SANITIZE_THREAD=ON -DENGINE_BUILD_BENCHMARKS=OFF "${LINE_TABLES_ONLY[@]}" --target ConcurrencyTests
    timed "tsan tests" run_ctest build/tsan -L concurrency || status=1

    timed "fuzzing" run_fuzzers || status=1
    printf '%s\n' "${STEP_TIMES[@]}"
    # A step that failed before counting anything (a fuzzer that did not build) still counts once.
    if [ $status -ne 0 ] && [ $TOTAL_FAILED -eq 0 ]; then
        TOTAL_FAILED=1
    fi
    echo "tests: $TOTAL_PASSED passed, $TOTAL_FAILED failed"
    return $status
}

# A short libFuzzer run of each fuzzer (clang, with the sanitizers; targets made by engine_fuzzer in
# cmake/EngineTargets.cmake and built by the sanitizer build). A crash, a leak, a timeout or an
# allocation over the cap fails the test.
# The fuzzers share one fixed budget, so that a new fuzzer takes its time from the others instead of
# adding to the test command's cost; each still runs at least FUZZ_MIN_SECONDS.
FUZZ_TOTAL_SECONDS=150
FUZZ_MIN_SECONDS=6
FUZZ_FUZZERS=(SerializedFileFuzzer SafeBinaryReadFuzzer BitStreamReadFuzzer WebStreamHeaderFuzzer
              ShaderParseFuzzer NavMeshTileSetFuzzer AudioDecodeFuzzer CompressedCurveFuzzer SkeletalBlobFuzzer
              ImageDecodeFuzzer ParticleRecordFuzzer ParticleSystemFuzzer FontFuzzer LegacyParticleFuzzer
              LightProbeFuzzer OcclusionDataFuzzer ProceduralPackageFuzzer TerrainDataFuzzer MovieFuzzer
              NetworkPacketFuzzer AssetBundleFuzzer GLESAssetDataFuzzer D3D9ShaderTextFuzzer DXBCContainerFuzzer
              PlayerPrefsFuzzer)

run_fuzzers() {
    local dir=build/sanitize status=0 name
    for name in "${FUZZ_FUZZERS[@]}"; do
        if [ ! -x "$dir/fuzzers/$name" ]; then
            echo "fuzz: $name was not built (is clang's libFuzzer installed?)"
            return 1
        fi
    done

    local work=$dir/fuzz-work
    rm -rf "$dir/fuzz-seeds" "$work"
    mkdir -p "$work/artifacts"
    # The serialized-file reader starts from the files the asset tool's tests built (CTest's
    # AssetToolTests, run above, leave them in their corpus folder); every fuzzer also writes its own
    # seeds (the serialized-file reader's: mesh files of every stored form) into its corpus, as it starts
    # the run below (before it reads the corpus), instead of in a start of its own.
    local built=Tools/assettool/Tests/corpus
    mkdir -p "$work/corpus-SerializedFileFuzzer"
    if ! cp "$built"/* "$work/corpus-SerializedFileFuzzer"/ 2>/dev/null; then
        echo "fuzz: the asset tool's tests left no seed corpus in $built"
        return 1
    fi
    # The navigation fuzzer reads the baked NavMesh files (both byte orders) behind its asset mode byte.
    mkdir -p "$work/corpus-NavMeshTileSetFuzzer"
    for built_mesh in "$built"/navmesh*.assets; do
        { printf '\004'; cat "$built_mesh"; } > "$work/corpus-NavMeshTileSetFuzzer/asset-$(basename "$built_mesh")"
    done

    local corpus log seconds=$((FUZZ_TOTAL_SECONDS / ${#FUZZ_FUZZERS[@]}))
    [ $seconds -ge $FUZZ_MIN_SECONDS ] || seconds=$FUZZ_MIN_SECONDS
    echo "fuzz: ${#FUZZ_FUZZERS[@]} fuzzers, $seconds s each"
    for name in "${FUZZ_FUZZERS[@]}"; do
        corpus=$work/corpus-$name
        log=$work/$name.log
        mkdir -p "$corpus"
        # -close_fd_mask=1: the engine's log (standard output) stays quiet; reports go to standard error.
        if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ENGINE_FUZZ_WRITE_SEEDS="$corpus" \
            "$dir/fuzzers/$name" -max_total_time=$seconds -timeout=10 \
            -rss_limit_mb=2048 -malloc_limit_mb=256 -max_len=8192 -close_fd_mask=1 \
            -artifact_prefix="$work/artifacts/$name-" "$corpus" >"$log" 2>&1; then
            echo "fuzz: $name ok, $(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -1) runs"
            TOTAL_PASSED=$((TOTAL_PASSED + 1))
        else
            TOTAL_FAILED=$((TOTAL_FAILED + 1))
            echo "fuzz: $name FAILED (log $log, input in $work/artifacts/)"
            grep -E "ERROR|SUMMARY|runtime error|out-of-memory|timeout" "$log" | head -5
            status=1
        fi
    done
    return $status
}

# The sample game windowed (on an Xvfb of its own when there is no display) for RUN_SECONDS seconds
# (default 10); then SIGINT, the player's normal quit (Ctrl+C quits it earlier). DEVICE: opengl (the
# default), gles20 or gles11 for the Linux player; d3d9 or d3d11 for the Winelib player under wine64, in
# the Wine prefix the tests use (made on its first run). Prints the game's log and ends with the player's
# exit code.
run_main() {
    local device=${1:-opengl} player=build/release/bin/SampleGame options=() targets=(SampleGame)
    case $device in
        opengl) ;;
        gles20 | gles11) options=(-force-$device) ;;
        d3d9 | d3d11)
            options=(-force-$device)
            player=build/release/bin/SampleGame.exe.so
            targets+=(ZeltaPlayerWinelib)
            ;;
        *)
            usage
            return 2
            ;;
    esac
    # Only what the game needs: the player, the asset tool that writes its data folder, the runtime.
    configure_and_build build/release "${RELEASE_OPTIONS[@]}" --target "${targets[@]}"
    local command=("$player")
    if [ "$player" != build/release/bin/SampleGame ]; then
        local wine wineserver
        wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
        wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
        command=("$wine" "$player")
        export WINEPREFIX=$ROOT/build/release/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
        # No Mono or Gecko installer prompts when the prefix is made: the player needs neither. Making it
        # goes on in Wine's own processes after wineboot returns; the player starts when they are done.
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            "$wine" wineboot --init </dev/null >/dev/null 2>&1
            "$wineserver" -w
        fi
    fi
    local log=build/release/bin/SampleGame_Data/output_log.txt
    local status=0
    local xvfb=""
    if [ -z "${DISPLAY:-}" ]; then
        local displayFile
        displayFile=$(mktemp)
        Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$displayFile" >/dev/null 2>&1 &
        xvfb=$!
        for _ in $(seq 100); do [ -s "$displayFile" ] && break; sleep 0.1; done
        export DISPLAY=":$(cat "$displayFile")"
        rm -f "$displayFile"
    fi
    echo "Running the sample game windowed for ${RUN_SECONDS:-10} s on display $DISPLAY ($device): ${command[*]}"
    timeout --preserve-status -s INT "${RUN_SECONDS:-10}" "${command[@]}" "${options[@]}" || status=$?
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    if [ -f "$log" ]; then
        echo "---- $log ----"
        cat "$log"
    fi
    echo "player exit code: $status"
    return $status
}

usage() {
    echo "usage: bash build.sh test | run [opengl|gles20|gles11|d3d9|d3d11]" >&2
}

case "${1:-}" in
    test)
        install_packages "${WINE_PACKAGES[@]}"
        run_tests
        ;;
    run)
        # Wine and its Winelib tools only for the Direct3D devices.
        case ${2:-} in
            d3d9 | d3d11) install_packages "${WINE_PACKAGES[@]}" ;;
            *) install_packages ;;
        esac
        run_main "${2:-}"
        ;;
    *)
        usage
        exit 2
        ;;
esac
