#!/usr/bin/env bash
# Every example of the language guide (docs/guide.md) runs and prints what the guide says.
#
#   guide_test.sh ENGINE.exe KBUILD
#
# An example is a ```kestrun block; the ```output block right after it is its whole standard
# output. Each example is built into its own executable and run under Wine with no input, in a
# folder of its own (build/guide-test/N).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
# A run may take longer by the host's time scale (slow, emulated hosts).
scale="${KESTRUN_TIME_SCALE:-$("$repo/platform/hostcaps" time-scale)}"
[ $# -eq 2 ] || { sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
engine="$1" kbuild="$2"
work="$repo/build/guide-test"
rm -rf "$work" && mkdir -p "$work"

# Splits the guide into work/N.kb and work/N.expected.
awk -v dir="$work" '
    /^```kestrun$/ { n++; file = dir "/" n ".kb"; inside = 1; next }
    /^```output$/ { file = dir "/" n ".expected"; inside = 1; printf "" > file; next }
    /^```$/ { inside = 0; next }
    inside { print > file }
' "$repo/docs/guide.md"

failures=0 count=0
for source in "$work"/*.kb; do
    n="$(basename "$source" .kb)"
    count=$((count + 1))
    mkdir -p "$work/$n"
    "$kbuild" pack "$source" -o "$work/$n/example.exe" --engine "$engine"
    ( cd "$work/$n" && timeout $((120 * scale)) "$repo/platform/winrun" example.exe </dev/null >stdout.txt 2>stderr.txt ) || true
    tr -d '\r' < "$work/$n/stdout.txt" > "$work/$n/stdout.lf"
    if ! cmp -s "$work/$n/stdout.lf" "$work/$n.expected"; then
        failures=$((failures + 1))
        printf 'guide: example %s (%s) prints something else:\n' "$n" "$(head -1 "$source")" >&2
        diff "$work/$n.expected" "$work/$n/stdout.lf" >&2 || true
        cat "$work/$n/stderr.txt" >&2
    fi
done
[ "$count" -gt 0 ] || { echo "guide: no examples found" >&2; exit 1; }
[ "$failures" -eq 0 ] || { echo "guide: $failures of $count examples failed" >&2; exit 1; }
echo "guide: $count examples ok" >&2
