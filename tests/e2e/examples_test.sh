#!/usr/bin/env bash
# Every example in examples/ is built and run as its user would run it, driven by the UI helper.
#
#   examples_test.sh ENGINE.exe UIHELPER.exe KBUILD
#
# Each examples/NAME.kb has tests/e2e/examples/NAME.steps (an example without one fails the test),
# with lines of these kinds (blank lines and # lines are skipped):
#   step: STEP                 a step of the UI helper (wait-window, click, screenshot, close, ...)
#   stdin: TEXT                a line of the program's standard input (C escapes: \n)
#   expect-exit: N             the program's exit code (default 0)
#   expect-report: TEXT        the helper's report holds TEXT (a window title, printed text)
#   expect-pixel: PNG X,Y #RRGGBB   a pixel of a screenshot the steps took
#   expect-near: PNG X,Y #RRGGBB    the same within 24 in each channel (compressed pictures)
#   expect-dark: PNG L,T,R,B N      at least N dark pixels in that rectangle of a screenshot
#   file: NAME ARGS...         a file the example finds beside it, made by the converter
#                              (convert ARGS... NAME in the work directory)
#   text: NAME TEXT            a text file the example finds beside it, holding TEXT and a line
#                              end (C escapes: \n)
#   pack: OPTIONS...           more options for the builder's pack command (--resource ...)
# An example may have more runs in tests/e2e/examples/NAME.WAY.steps (another way through it).
# The pictures and reports stay in build/examples-test/NAME (and NAME.WAY) for a look.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
[ $# -eq 3 ] || { sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
engine="$(realpath "$1")" uihelper="$(realpath "$2")" kbuild="$(realpath "$3")"
export WINEPREFIX="${WINEPREFIX:-$repo/build/wine}" WINEDEBUG="${WINEDEBUG:--all}"

failures=0
say() { printf 'examples: %s\n' "$*" >&2; }
fail() { say "FAIL $name: $*"; failures=$((failures + 1)); }

# The colour of pixel X,Y of a picture as #RRGGBB.
pixel_of() {
    convert "$1" -format "%[hex:p{$2}]" info: 2>/dev/null | cut -c1-6 | sed 's/^/#/'
}
# True when two colours #RRGGBB differ by at most 24 in each channel.
near_colour() {
    local a="${1#\#}" b="${2#\#}" i d
    [ ${#a} -eq 6 ] && [ ${#b} -eq 6 ] || return 1
    for i in 0 2 4; do
        d=$(( 16#${a:$i:2} - 16#${b:$i:2} ))
        [ "${d#-}" -le 24 ] || return 1
    done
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
    local name="$1" source="$2" steps_file="$3" work="$4" line png at colour got area least file_name file_args
    rm -rf "$work" && mkdir -p "$work"
    local pack_options=() more=()
    while IFS= read -r line || [ -n "$line" ]; do
        case "$line" in
            file:*) read -r file_name file_args <<<"${line#file: }"
                    # shellcheck disable=SC2086  # the converter's arguments are words
                    ( cd "$work" && convert $file_args "$file_name" ) ;;
            text:*) read -r file_name file_args <<<"${line#text: }"
                    printf '%b\n' "$file_args" > "$work/$file_name" ;;
            pack:*) read -r -a more <<<"${line#pack: }"; pack_options+=("${more[@]}") ;;
        esac
    done < "$steps_file"
    ( cd "$work" && "$kbuild" pack "$source" -o "$name.exe" --engine "$engine" "${pack_options[@]}" )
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
            expect-near:*)
                read -r png at colour <<<"${line#expect-near: }"
                got="$(pixel_of "$work/$png" "$at")"
                near_colour "$got" "$colour" || fail "$png at $at is $got, not near $colour" ;;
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
