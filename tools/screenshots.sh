#!/usr/bin/env bash
# Takes the README's pictures again: builds the screenshots program and runs it
# from samples/ under a virtual display, writing doc/images/*.png.
#
#   tools/screenshots.sh [--english] [BUILD_DIR]      (default: build-doc)
#
# The web page's picture (doc/images/web-page.png) is the demo's page made by
# kavtool export-html and shown in headless Chromium (the tests' page driver).
# The camera strip (doc/images/camera-strip.png) is kavtool camera-auto over
# the demo slowed to a bar a segment, with a song's bars at 120 bpm (the song
# itself is not needed), rendered through the track: six frames side by side
# (ffmpeg's tile filter).
#
# --english takes the three pages and Kavconv's dialog in English instead
# (doc/images/*-en.png): under LANG=en_US.UTF-8, with a settings folder of its
# own, so that no language chosen in the editor's settings decides.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
english=
if [ "${1:-}" = "--english" ]; then
  english=--english
  shift
fi
build="${1:-build-doc}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKAV_TESTS=OFF -DKAV_BENCH=OFF
cmake --build "$build" -j "${JOBS:-2}" --target screenshots kavtool

mkdir -p "$root/doc/images"
cd "$root/samples"
# Always a virtual screen of its own, so the pictures do not depend on the desktop.
run=(xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tools/pictures/screenshots")
if [ -n "$english" ]; then
  own="$(mktemp -d)"
  trap 'rm -rf "$own"' EXIT
  env -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 XDG_CONFIG_HOME="$own/config" XDG_DATA_HOME="$own/data" \
    "${run[@]}" --english "$root/doc/images"
else
  "${run[@]}" "$root/doc/images"
fi

if [ -z "$english" ]; then
  page="$(mktemp -d)"
  "$build/src/kavtool/kavtool" export-html demo.mod -o "$page/demo.html"
  echo '{"width": 900, "height": 600, "screenshot": {"at": 1.02, "out": "'"$root/doc/images/web-page.png"'"}}' \
    > "$page/plan.json"
  node "$root/tests/web/drive_page.js" "$(command -v chromium)" "$page/demo.html" "$page/plan.json"
  rm -rf "$page"
fi

if [ -z "$english" ]; then
  strip="$(mktemp -d)"
  ln -s "$PWD/parts" "$strip/parts"
  # The demo slowed to a bar of 120 bpm a segment, so that the pass has shots to cut between.
  "$build/src/kavtool/kavtool" mod fit-beats demo.mod --bpm 120 --first-beat 0 --from 0 --to 7 --beats 4 \
    -o "$strip/long.mod" > /dev/null
  echo '{"format": "kavelin-dance", "version": 1, "music": {"path": "song.wav", "bpm": 120, "firstBeat": 0, "beatsPerBar": 4}}' \
    > "$strip/long.dance"
  "$build/src/kavtool/kavtool" camera-auto "$strip/long.mod" -o "$strip/shot.mod" --variant 1
  mkdir "$strip/png"
  "$build/src/kavtool/kavtool" render "$strip/shot.mod" -o "$strip/png/" --from 0 --to 7 --speeds per-slot \
    --size 240x180 --camera track
  # Six frames spread over the dance, the first and the last included.
  count="$(ls "$strip/png" | wc -l)"
  every=$(( (count - 1) / 5 ))
  ffmpeg -v error -y -i "$strip/png/%06d.png" \
    -vf "select='not(mod(n\\,$every))',tile=6x1:padding=4:color=white" -frames:v 1 "$root/doc/images/camera-strip.png"
  rm -rf "$strip"
fi
