#!/usr/bin/env bash
# Builds the package and runs it or its tests, installing what it needs from Debian first.
#
#   ./build.sh run        build, then start the shell (tutor)
#   ./build.sh test       build, then run every test
#   ./build.sh sanitize   build with address and undefined-behaviour sanitizers, run the tests
#   ./build.sh fuzz [S]   build the fuzzers with clang and run each for S seconds (default 20)
#                         on its corpus in build-fuzz/corpus, kept between runs
#   ./build.sh lint [code]  check the format of every source and run clang-tidy over them
#                         (with `code`: clang-tidy over the console and the programs only,
#                         not the tests and benchmarks, as CI does to keep its time short)
#   ./build.sh web [...]  build, then serve the package to browsers on 127.0.0.1:8080 (tutor-web;
#                         its options may follow, e.g. --listen 0.0.0.0:8080)
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
          libpulse-dev unifont hershey-fonts-data tmux)
action=${1:-test}
if [[ $action == fuzz ]]; then packages+=(clang libclang-rt-14-dev); fi
if [[ $action == lint ]]; then packages+=(clang-format clang-tidy); fi
# tutor-web: Boost.Beast, the page's cell font cut down by fonttools, npm for its terminal
# component; Debian's chromium for its browser test, nginx for the test of the README's
# configuration behind a proxy, and systemd for systemd-analyze, which checks its unit.
packages+=(libboost1.81-dev fonttools fonts-unifont)
command -v npm >/dev/null || packages+=(nodejs npm)
if [[ $action == test || $action == sanitize ]]; then packages+=(chromium nginx-light systemd); fi

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    ((${#missing[@]} == 0)) && return 0
    echo "Installing Debian packages: ${missing[*]}"
    local sudo=()
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

jobs=$(nproc 2>/dev/null || echo 2)
build() {  # build DIR [cmake options...] [-- targets...]
    local dir=$1 options=() targets=()
    shift
    while (($#)) && [[ $1 != -- ]]; do options+=("$1"); shift; done
    (($#)) && shift && targets=(--target "$@")
    cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
    cmake --build "$dir" -j "$jobs" "${targets[@]}"
}

install_missing
case $action in
    run)
        build build
        exec build/bin/tutor
        ;;
    test)
        build build -DTUTOR_WERROR=ON
        ctest --test-dir build --output-on-failure -j "$jobs"
        ;;
    sanitize)
        build build-sanitize -DTUTOR_WERROR=ON -DTUTOR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
            ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
        ;;
    fuzz)
        # Each fuzzer for S seconds, going on from its corpus in build-fuzz/corpus/NAME, which
        # is kept between runs. A finding (a crash, undefined behaviour, a wrong answer) stops
        # the fuzzer and fails the run; its input is left in build-fuzz/findings/.
        seconds=${2:-20}
        build build-fuzz -DTUTOR_FUZZ=ON -DTUTOR_TESTS=OFF -DCMAKE_CXX_COMPILER=clang++ \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -- fuzzers
        mkdir -p build-fuzz/findings
        export ASAN_OPTIONS=halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
        for fuzzer in build-fuzz/fuzz/*_fuzzer; do
            name=$(basename "$fuzzer")
            mkdir -p "build-fuzz/corpus/$name"
            echo "== $name for ${seconds}s"
            "$fuzzer" "build-fuzz/corpus/$name" -max_total_time="$seconds" -print_final_stats=1 \
                -artifact_prefix="build-fuzz/findings/$name-" >"build-fuzz/$name.log" 2>&1 ||
                { tail -n 40 "build-fuzz/$name.log"; exit 1; }
            grep '^stat::number_of_executed_units' "build-fuzz/$name.log"
        done
        ;;
    lint)
        # Our sources: everything tracked but the generated and third-party files.
        mapfile -t sources < <(git ls-files '*.cpp' '*.h')
        clang-format --dry-run --Werror "${sources[@]}"
        # A build tree of its own, with the benchmarks, for the compile commands (without the
        # tests' precompiled headers, which are g++'s and which clang cannot read).
        cmake -S . -B build-lint -G Ninja -DTUTOR_BENCH=ON -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null
        cmake --build build-lint -j "$jobs" --target console_screen >/dev/null  # the fonts
        folders="console|shell|companions|decimal_to_base|base_to_decimal|binary_grouping|binary_expansion|web"
        [[ ${2:-} == code ]] || folders+="|tests|bench"
        run-clang-tidy -p build-lint -quiet -j "$jobs" "^$PWD/($folders)/" \
            > build-lint/clang-tidy.log 2>&1 || { grep -E 'error:|warning:' build-lint/clang-tidy.log | sort -u; exit 1; }
        echo "format and clang-tidy: clean"
        ;;
    web)
        build build
        shift
        exec build/bin/tutor-web "$@"
        ;;
    *)
        echo "usage: $0 run|test|sanitize|fuzz [seconds]|lint [code]|web [tutor-web options]" >&2
        exit 2
        ;;
esac
