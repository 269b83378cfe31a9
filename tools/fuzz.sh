#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for SECONDS (default 10),
# starting from the seeds of tests/fuzz/seeds and the shipped files. Fails when a target finds
# a crash, a leak or undefined behaviour; the input that did it is left in build-fuzz/findings/.
#   tools/fuzz.sh 3600          # an hour each
#   tools/fuzz.sh 60 fuzz_scene # one target
# The corpus each run grows is kept in build-fuzz/corpus/<target> and reused by the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
source tools/build.sh
CC=clang CXX=clang++ configure_and_build build-fuzz fuzz_all -DFAREBOX_FUZZ=ON -DBUILD_TESTING=OFF \
    -DFAREBOX_BENCH=OFF -DFAREBOX_WINDOW=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

targets=("$@")
((${#targets[@]})) || targets=(fuzz_scene fuzz_build_list fuzz_settings fuzz_console fuzz_store_open fuzz_road_graph
    fuzz_ads_settings)

# Seeds beyond tests/fuzz/seeds/<target>: the files the game ships.
shipped_seeds() {
    case $1 in
        fuzz_scene) echo assets/scenes ;;
        fuzz_console) echo tests/scripts ;;
        fuzz_road_graph) echo assets/roads ;;
    esac
}
dictionary() {
    case $1 in
        fuzz_console) echo tests/fuzz/console.dict ;;
        fuzz_store_open) ;;
        *) echo tests/fuzz/json.dict ;;
    esac
}

export ASAN_OPTIONS="detect_leaks=${FAREBOX_FUZZ_LEAKS:-1}:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER=dummy
mkdir -p build-fuzz/findings
status=0
for target in "${targets[@]}"; do
    corpus=build-fuzz/corpus/$target
    mkdir -p "$corpus"
    dict=$(dictionary "$target")
    log=build-fuzz/findings/$target.log
    # shellcheck disable=SC2046
    if build-fuzz/tests/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix=build-fuzz/findings/"$target"- \
        ${dict:+-dict="$dict"} "$corpus" tests/fuzz/seeds/"${target#fuzz_}" \
        $(shipped_seeds "$target") >"$log" 2>&1; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
        echo "fuzz: $target: $runs executions in ${seconds}s, no crash"
    else
        echo "fuzz: $target FAILED (see $log):"
        grep -E 'ERROR|SUMMARY|Test unit written|runtime error' "$log" | head -20 || true
        status=1
    fi
done
exit $status
