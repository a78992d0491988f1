#!/usr/bin/env bash
# Every commit made on top of BASE says what it changes: a commit whose
# subject is empty fails the check, named by hash and date. BASE is the last
# commit made before the rule; older history is left as it is. Run from the
# repository (make test and .ci/run do). Outside a git checkout, or in a
# shallow clone that lacks BASE, it says so in one line and passes.
#
# KAV_COMMIT_BASE names another base (the tests use it on repositories of
# their own).
set -uo pipefail

base=${KAV_COMMIT_BASE:-2b6a715}

if ! git rev-parse --git-dir >/dev/null 2>&1; then
    echo "commit messages: not a git checkout, not checked"
    exit 0
fi
if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
    echo "commit messages: $base is not in this history (a shallow clone?), not checked"
    exit 0
fi

# Per commit its hash, date and subject (which may be empty), each ended by a
# NUL, so that no subject can pass for another field.
bad=()
while IFS= read -r -d '' hash && IFS= read -r -d '' date && IFS= read -r -d '' subject; do
    if [[ -z "${subject//[[:space:]]/}" ]]; then
        bad+=("${hash#$'\n'} $date")
    fi
done < <(git log --no-color --date=iso-strict --format='%H%x00%ad%x00%s%x00' "$base..HEAD")

if ((${#bad[@]})); then
    echo "commit messages: ${#bad[@]} commit(s) after $base with an empty subject; say what each changes:" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "commit messages: every commit after $base has a subject"
