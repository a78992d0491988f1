#!/usr/bin/env bash
# Takes the README's pictures again: builds the screenshots program and runs it
# from samples/ under a virtual display, writing doc/images/*.png.
#
#   tools/screenshots.sh [--english] [BUILD_DIR]      (default: build-doc)
#
# The web page's picture (doc/images/web-page.png) is the demo's page made by
# kavtool export-html and shown in headless Chromium (the tests' page driver).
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
