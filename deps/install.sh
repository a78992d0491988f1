#!/usr/bin/env bash
# Installs the Debian packages of deps/debian-packages.txt that are not installed yet.
# As root it runs apt-get itself, otherwise through sudo when that works without a
# password; failing both it prints the exact command to run and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list="$here/debian-packages.txt"

# Names that installed packages provide count as installed (a node.js build
# that brings its own npm provides "npm").
provided=" $(dpkg-query -W -f='${Status}|${Provides}\n' 2>/dev/null | sed -n 's/^install ok installed|//p' |
    tr ',' '\n' | sed 's/(.*)//; s/ //g' | tr '\n' ' ') "

missing=()
while read -r pkg; do
    pkg=${pkg%%#*}
    pkg=$(echo "$pkg" | tr -d '[:space:]')
    [ -n "$pkg" ] || continue
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] && continue
    case "$provided" in *" $pkg "*) continue ;; esac
    missing+=("$pkg")
done < "$list"

# The node packages the tests run (deps/package.json, pinned by its lock
# file), into deps/node_modules; again only when they are not there yet.
node_tools() {
    local want have
    want=$(sed -n 's/.*"gltf-validator": "\(.*\)".*/\1/p' "$here/package.json")
    have=$(sed -n 's/^ *"version": "\(.*\)".*/\1/p' "$here/node_modules/gltf-validator/package.json" 2>/dev/null || true)
    [ -n "$want" ] && [ "$want" = "$have" ] && return 0
    echo "Installing the node packages of deps/package.json"
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
}

if [ ${#missing[@]} -eq 0 ]; then
    node_tools
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    run=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    run=(sudo)
else
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update -qq
"${run[@]}" apt-get install -y -qq "${missing[@]}"
node_tools
