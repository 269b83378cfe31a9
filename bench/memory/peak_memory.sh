#!/usr/bin/env bash
# Peak resident memory of the game while it drives, one JSON line per case:
#   {"case":"headless level 3","peak_rss_mb":31.9,"exit":0}
# Cases: level 3 played headless by the autopilot, the same level in the window (SDL's
# offscreen driver, software GL; it runs in real time, about 100 s), and the driver taking a bus
# across the city headless. Run from the build folder or give it: peak_memory.sh [BUILD_DIR].
# Under taskset -c 2-14 on shared machines.
set -euo pipefail
build=$(cd "${1:-.}" && pwd)
runner=$build/bench/memory/peak_rss
game=$build/farebox
[[ -x $runner && -x $game ]] || { echo "no $runner or $game: build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {  # measure NAME ARGS...
    local name=$1
    shift
    local data=$work/data-${#name}-$RANDOM
    mkdir -p "$data"
    local line
    line=$("$runner" "$game" --data-dir "$data" "$@" 2>&1 >/dev/null | grep '^{"peak_rss_mb"' |
        tail -1)
    echo "{\"case\":\"$name\",${line#\{}"
}

measure "headless level 3" --autoplay --level 3
measure "headless drive across the city" --scene drive_city --autoplay \
    --drive-to City/BusStops/Stop4 --timeout 240
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
measure "window level 3" --autoplay --level 3 --watch
