#!/usr/bin/env bash
# The files the package installs beside the programs, checked with the tools
# desktops and Debian check them with, and against each other and the build.
#
#   check_package_files.sh SOURCE_DIR VERSION desktop
#   check_package_files.sh SOURCE_DIR VERSION versions
#   check_package_files.sh SOURCE_DIR VERSION man PAGE
#   check_package_files.sh SOURCE_DIR VERSION options PAGE PROGRAM [ARGS...]
set -euo pipefail
src=$1 version=$2 check=$3
shift 3
desktop=$src/desktop/kavelin.desktop
mime=$src/desktop/kavelin-mime.xml
metainfo=$src/desktop/org.kavelin.Kavelin.metainfo.xml

fail() {
    printf '%s\n' "$@" >&2
    exit 1
}

# A manual page as a reader sees it, without bold and underline.
render() { LC_ALL=C.UTF-8 MANWIDTH=200 man -l -P cat "$1" 2>/dev/null | col -bx; }

# Every option named in a text: -o, --json, --first-beat.
options() { grep -oE -- '(^|[^A-Za-z0-9-])--?[a-z][a-z0-9-]*' | sed 's/^[^-]*//' | sort -u; }

case $check in
desktop)
    # The validators must have nothing to say, not even a warning.
    out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "$metainfo:" "$out"
    out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "$desktop:" "$out"
    out=$(xmllint --noout "$mime" 2>&1) || fail "$mime:" "$out"
    out=$(xmllint --noout "$metainfo" 2>&1) || fail "$metainfo:" "$out"
    # One file type, named alike by the menu entry, the type itself and the
    # software centre, which launches the menu entry.
    type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mime")
    [ -n "$type" ] || fail "$mime names no type"
    grep -qx "MimeType=$type;" "$desktop" || fail "$desktop does not open $type"
    grep -q "<mediatype>$type</mediatype>" "$metainfo" || fail "$metainfo does not provide $type"
    grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
        fail "$metainfo does not launch $(basename "$desktop")"
    ;;
versions)
    # The package's version is the project's; its changelog, the software
    # centre's newest release and the manual pages say the same.
    top=$(head -n 1 "$src/packaging/changelog")
    [[ $top == "kavelin ($version) "* ]] || fail "packaging/changelog starts with \"$top\", not version $version"
    release=$(grep -m 1 -o '<release version="[^"]*"' "$metainfo" || true)
    [ "$release" = "<release version=\"$version\"" ] || fail "$metainfo: newest release is $release, not $version"
    for page in "$src"/doc/man/*.1; do
        grep -q "^\.TH .*\"Kavelin $version\"" "$page" || fail "$page does not name version $version"
    done
    ;;
man)
    # As lintian renders a page: any warning of groff or man is a fault.
    page=$1
    out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$out" ] || fail "$page:" "$out"
    ;;
options)
    # Every option the program's help prints is in its manual page.
    page=$1
    shift
    help=$("$@" 2>&1) || fail "$* failed:" "$help"
    missing=$(comm -23 <(options <<<"$help") <(render "$page" | options))
    [ -z "$missing" ] || fail "$page does not name these options of \"$(basename "$1") ${*:2}\":" $missing
    ;;
*)
    fail "unknown check: $check"
    ;;
esac
