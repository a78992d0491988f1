#!/usr/bin/env bash
# Checks the Debian package as a user gets it: lintian finds no error, apt
# installs it with what it needs, the programs and manual pages work from
# their installed places, and a purge leaves no file of it behind.
#
#   packaging/package-test.sh [BUILD_DIR]     (make package-test)
#
# It installs into the system, so it needs root (or sudo without a password),
# and refuses to run where kavelin is installed already: the purge at the end
# would take a user's own installation away. Whatever fails on the way, the
# package it installed is purged again.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
version=$(sed -n 's/^project(Kavelin VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
deb=$build/kavelin_${version}_amd64.deb
[ -f "$deb" ] || { echo "No package $deb: run make package first" >&2; exit 1; }

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    as_root=(sudo)
else
    echo "Installing the package needs root: run  sudo make package-test" >&2
    exit 1
fi
status=$(dpkg-query -W -f='${Status}' kavelin 2>/dev/null || true)
if [ -n "$status" ] && [ "${status##* }" != not-installed ]; then
    echo "kavelin is installed on this machine already; remove it first (apt-get purge kavelin)" >&2
    exit 1
fi

step() { printf '== %s\n' "$*"; }
fail() {
    printf 'package-test: %s\n' "$*" >&2
    exit 1
}

step "lintian $deb"
# Errors fail; warnings and notes are listed (justified ones are overridden
# in packaging/lintian-overrides).
lint=$(lintian --fail-on error --display-info "$deb" 2>&1) && lint_rc=0 || lint_rc=$?
grep -v '^running with root privileges' <<<"$lint" || true
[ "$lint_rc" -eq 0 ] || fail "lintian found errors"

installed=0
files=$(mktemp)
cleanup() {
    local rc=$?
    if [ "$installed" = 1 ] && dpkg-query -W kavelin >/dev/null 2>&1; then
        step "apt-get purge -y kavelin (cleaning up)"
        DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get purge -y -qq kavelin >/dev/null || rc=1
    fi
    rm -f "$files"
    exit $rc
}
trap cleanup EXIT
trap 'exit 1' INT TERM

step "apt-get install -y ./$deb"
installed=1
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "./$deb" >/dev/null ||
    fail "apt-get could not install $deb"
[ "$(dpkg-query -W -f='${Version}' kavelin)" = "$version" ] || fail "the installed version is not $version"
dpkg -L kavelin >"$files"

# From the installed places, without a display: --version and --help answer
# on the terminal before any window exists.
run() {
    step "$*"
    out=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" 2>&1) || fail "$* failed: $out"
    head -n 5 <<<"$out"
}
run /usr/bin/kavelin --version
[ "$out" = "kavelin $version" ] || fail "kavelin --version does not say $version"
run /usr/bin/kavconv --help
grep -q -- '-o OUT.mod' <<<"$out" || fail "kavconv --help shows no usage"
run /usr/bin/kavtool --version
[ "$out" = "kavtool $version" ] || fail "kavtool --version does not say $version"
for page in kavtool kavelin kavconv; do
    run man -P cat "$page"
    col -bx <<<"$out" | grep "^NAME" >/dev/null || fail "man $page shows no page"
done
# The demo works from where it is installed.
run /usr/bin/kavtool mod check /usr/share/kavelin/samples/demo.mod
# dpkg's triggers brought the file type into the desktop's database.
if [ -x /usr/bin/update-mime-database ]; then
    [ -f /usr/share/mime/application/x-kavelin-choreography.xml ] ||
        fail "the MIME database does not know application/x-kavelin-choreography"
fi

step "apt-get purge -y kavelin"
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get purge -y -qq kavelin >/dev/null || fail "apt-get purge failed"
installed=0
# Nothing of the package remains: its files are gone, and a folder it listed
# is left only where another package owns it too.
left=()
while IFS= read -r path; do
    [ "$path" = /. ] && continue
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        dpkg -S "$path" >/dev/null 2>&1 || left+=("$path/")
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done <"$files"
[ ${#left[@]} -eq 0 ] || fail "left behind after the purge: ${left[*]}"
[ ! -e /usr/share/mime/application/x-kavelin-choreography.xml ] ||
    fail "the MIME database still knows application/x-kavelin-choreography"
step "package-test passed"
