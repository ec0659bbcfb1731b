#!/usr/bin/env bash
# Every example in examples/ is built and run as its user would run it, driven by the UI helper.
#
#   examples_test.sh ENGINE.exe UIHELPER.exe KBUILD
#
# Each examples/NAME.kb has tests/e2e/examples/NAME.steps (an example without one fails the test),
# and may have more runs in NAME.WAY.steps (another way through the same program), with lines of
# these kinds (blank lines and # lines are skipped):
#   step: STEP                 a step of the UI helper (wait-window, click, screenshot, close, ...)
#   stdin: TEXT                a line of the program's standard input (C escapes: \n)
#   expect-exit: N             the program's exit code (default 0)
#   expect-report: TEXT        the helper's report holds TEXT (a window title, printed text)
#   expect-pixel: PNG X,Y #RRGGBB   a pixel of a screenshot the steps took
#   expect-dark: PNG L,T,R,B N      at least N dark pixels in that rectangle of a screenshot
# The pictures and reports stay in build/examples-test/NAME (and NAME.WAY) for a look.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
[ $# -eq 3 ] || { sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
engine="$1" uihelper="$2" kbuild="$3"
export WINEPREFIX="${WINEPREFIX:-$repo/build/wine}" WINEDEBUG="${WINEDEBUG:--all}"

failures=0
say() { printf 'examples: %s\n' "$*" >&2; }
fail() { say "FAIL $name: $*"; failures=$((failures + 1)); }

# The colour of pixel X,Y of a picture as #RRGGBB.
pixel_of() {
    convert "$1" -format "%[hex:p{$2}]" info: 2>/dev/null | cut -c1-6 | sed 's/^/#/'
}
# Pixels darker than mid-grey in the rectangle L,T,R,B of a picture.
dark_pixels() {
    local l t r b
    IFS=, read -r l t r b <<<"$2"
    convert "$1" -crop "$((r - l))x$((b - t))+$l+$t" +repage -colorspace Gray -negate -threshold 50% \
        -format '%[fx:round(mean*w*h)]' info:
}

"$repo/platform/winrun" --start
# One run of example NAME (packed from SOURCE) with the steps and expectations of STEPS_FILE,
# working in WORK.
run_steps() {
    local name="$1" source="$2" steps_file="$3" work="$4" line png at colour got area least
    rm -rf "$work" && mkdir -p "$work"
    "$kbuild" pack "$source" -o "$work/$name.exe" --engine "$engine"
    cp "$uihelper" "$work/uihelper.exe"
    local args=() expect_exit=0
    : > "$work/stdin.txt"
    while IFS= read -r line || [ -n "$line" ]; do
        case "$line" in
            step:*) args+=(--step "${line#step: }") ;;
            stdin:*) printf '%b\n' "${line#stdin: }" >> "$work/stdin.txt" ;;
            expect-exit:*) expect_exit="${line#expect-exit: }" ;;
        esac
    done < "$steps_file"
    ( cd "$work" && "$repo/platform/winrun" uihelper.exe run --timeout 120000 --stdin stdin.txt "${args[@]}" \
        -- "$name.exe" > report.txt 2>&1 ) || true
    grep -q "^exit: $expect_exit\$" "$work/report.txt" || fail "exit code is not $expect_exit: $(cat "$work/report.txt")"
    grep -q '|result=failed|' "$work/report.txt" && fail "a step failed: $(grep 'result=failed' "$work/report.txt")"
    while IFS= read -r line || [ -n "$line" ]; do
        case "$line" in
            expect-report:*)
                grep -qF -- "${line#expect-report: }" "$work/report.txt" || fail "the report lacks '${line#expect-report: }'" ;;
            expect-pixel:*)
                read -r png at colour <<<"${line#expect-pixel: }"
                got="$(pixel_of "$work/$png" "$at")"
                [ "${got^^}" = "${colour^^}" ] || fail "$png at $at is $got, not $colour" ;;
            expect-dark:*)
                read -r png area least <<<"${line#expect-dark: }"
                got="$(dark_pixels "$work/$png" "$area")"
                [ "$got" -ge "$least" ] || fail "$png has $got dark pixels in $area, fewer than $least" ;;
        esac
    done < "$steps_file"
    say "$(basename "$work"): done ($(grep -c '^step:' "$work/report.txt") steps)"
}

for source in "$repo"/examples/*.kb; do
    name="$(basename "$source" .kb)"
    steps_file="$here/examples/$name.steps"
    if [ ! -f "$steps_file" ]; then
        fail "no $steps_file: every example needs its test"
        continue
    fi
    run_steps "$name" "$source" "$steps_file" "$repo/build/examples-test/$name"
    for more in "$here/examples/$name".*.steps; do
        [ -f "$more" ] || continue
        way="$(basename "$more" .steps)"
        run_steps "$name" "$source" "$more" "$repo/build/examples-test/$way"
    done
done
[ "$failures" -eq 0 ] || { say "$failures failure(s)"; exit 1; }
say "ok"
