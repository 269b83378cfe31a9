#!/usr/bin/env bash
# Builds the Debian package from BUILD_DIR (default: build, already built), unpacks it with
# dpkg -x into a scratch root and checks it as a player's machine would use it: the files are
# there, and the game starts headless from another folder and finds its assets by itself.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build_dir"/farebox_*.deb | head -n 1)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch/root"
fail() {
    echo "package: $*" >&2
    exit 1
}
for f in usr/bin/farebox usr/share/farebox/assets/scenes/build.json \
    usr/share/applications/farebox.desktop usr/share/icons/hicolor/scalable/apps/farebox.svg \
    usr/share/man/man6/farebox.6.gz; do
    [[ -e $scratch/root/$f ]] || fail "$deb lacks /$f"
done
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "no dependency on SDL2"
zcat "$scratch/root/usr/share/man/man6/farebox.6.gz" | grep -q 'headless' ||
    fail "the man page does not list --headless"

# From an unrelated folder, with no FAREBOX_ASSETS: the assets next to the executable are used.
mkdir -p "$scratch/elsewhere"
printf 'scene\nframes 2\n' >"$scratch/elsewhere/start.fbs"
(cd "$scratch/elsewhere" && env -u FAREBOX_ASSETS "$scratch/root/usr/bin/farebox" --help) |
    grep -q -- "--assets TEXT=$scratch/root/usr/share/farebox/assets" ||
    fail "the unpacked game does not take its own assets folder"
answer=$(cd "$scratch/elsewhere" && env -u FAREBOX_ASSETS SDL_AUDIODRIVER=dummy \
    "$scratch/root/usr/bin/farebox" --headless --data-dir "$scratch/data" --script start.fbs) ||
    fail "the unpacked game did not start headless: $answer"
grep -q '"ok":true,"value":{"name":"[^"]*","index":0}' <<<"$answer" || fail "unexpected first scene: $answer"
echo "package: $(basename "$deb") ($(du -k "$deb" | cut -f1) KB) unpacks, starts headless from" \
    "another folder and finds its assets"
