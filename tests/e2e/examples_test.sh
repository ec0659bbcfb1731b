#!/usr/bin/env bash
# Every example in examples/ is built and run as its user would run it, driven by the UI helper.
#
#   examples_test.sh ENGINE.exe UIHELPER.exe KBUILD [NAME...]
#
# With NAMEs, only those examples run (each with all its ways).
# Each examples/NAME.kb has tests/e2e/examples/NAME.steps (an example without one fails the test),
# with lines of these kinds (blank lines and # lines are skipped):
#   step: STEP                 a step of the UI helper (wait-window, click, screenshot, close, ...)
#   stdin: TEXT                a line of the program's standard input (C escapes: \n)
#   expect-exit: N             the program's exit code (default 0)
#   expect-report: TEXT        the helper's report holds TEXT (a window title, printed text)
#   expect-pixel: PNG X,Y #RRGGBB   a pixel of a screenshot the steps took (#RRGGBB|#RRGGBB...:
#                              any of these, for a colour that Wine's theme decides)
#   expect-near: PNG X,Y #RRGGBB    the same within 24 in each channel (compressed pictures)
#   expect-dark: PNG L,T,R,B N      at least N dark pixels in that rectangle of a screenshot
#   file: NAME ARGS...         a file the example finds beside it, made by the converter
#                              (convert ARGS... NAME in the work directory)
#   text-file: NAME TEXT       a text file the example finds beside it, holding TEXT (C escapes: \r\n)
#   expect-file: NAME TEXT     after the run the example's file NAME holds exactly TEXT (C escapes)
#   pack: OPTIONS...           more options for the builder's pack command (--resource ...)
#   expect-pdf-text: DOC TEXT  the example printed a document whose PDF file name starts with DOC
#                              (the document name, blanks as _) and whose text (pdftotext) holds
#                              TEXT; the PDF queue of platform/printer_queue is the default printer
# An example may have more runs in tests/e2e/examples/NAME.WAY.steps (another way through it).
# The pictures and reports stay in build/examples-test/NAME (and NAME.WAY) for a look.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
[ $# -ge 3 ] || { sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
engine="$(realpath "$1")" uihelper="$(realpath "$2")" kbuild="$(realpath "$3")"
only=("${@:4}")
export WINEPREFIX="${WINEPREFIX:-$repo/build/wine}" WINEDEBUG="${WINEDEBUG:--all}"
# Waits stretch by the host's time scale (slow, emulated hosts).
export KESTRUN_TIME_SCALE="${KESTRUN_TIME_SCALE:-$("$repo/platform/hostcaps" time-scale)}"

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

# True when a helper report shows a run that reached its deadline before the program showed a
# window or a box or wrote anything.
start_timed_out() {
    grep -q '^timeout: 1' "$1" && ! grep -qE '^(window|box): ' "$1" &&
        grep -qE '^stdout: ?$' "$1" && grep -qE '^stderr: ?$' "$1"
}

# The text (blanks squeezed) of the PDF file of document DOC in DIR, once the queue has written it
# (at most 60 s, stretched by the host's time scale); nothing when none comes. A document that did
# not come is not waited for again in the same run (the caller's pdf_missing).
pdf_text() {
    local waited=0 file
    [ -z "${pdf_missing[$2]:-}" ] || return 0
    while [ "$waited" -lt $((60 * ${KESTRUN_TIME_SCALE:-1})) ]; do
        file="$(ls -t "$1/$2"*.pdf 2>/dev/null | head -n1 || true)"
        if [ -n "$file" ] && tail -c 64 "$file" | grep -q '%%EOF'; then
            pdftotext -layout "$file" - | tr -s ' ' ' '
            return 0
        fi
        sleep 1; waited=$((waited + 1))
    done
    pdf_missing[$2]=1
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
            text-file:*) read -r file_name file_args <<<"${line#text-file: }"
                    printf '%b' "$file_args" > "$work/$file_name" ;;
            pack:*) read -r -a more <<<"${line#pack: }"; pack_options+=("${more[@]}") ;;
        esac
    done < "$steps_file"
    # An example that prints gets the PDF queue, without the files of earlier runs.
    local pdf_dir="" doc
    local -A pdf_missing=()
    if grep -q '^expect-pdf-text:' "$steps_file"; then
        "$repo/platform/printer_queue" ensure
        pdf_dir="$("$repo/platform/printer_queue" pdf-dir)"
        while read -r doc _; do rm -f "$pdf_dir/$doc"*.pdf; done < <(sed -n 's/^expect-pdf-text: //p' "$steps_file")
    fi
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
    # A start that Wine let time out (slow emulation: the program never showed a window or wrote a
    # line before the deadline) is tried once more; anything else counts at once.
    local attempt
    for attempt in 1 2; do
        ( cd "$work" && "$repo/platform/winrun" uihelper.exe run --timeout 60000 --stdin stdin.txt "${args[@]}" \
            -- "$name.exe" > report.txt 2>&1 ) || true
        start_timed_out "$work/report.txt" || break
        say "$(basename "$work"): the start timed out (attempt $attempt)"
    done
    grep -q "^exit: $expect_exit\$" "$work/report.txt" || fail "exit code is not $expect_exit: $(cat "$work/report.txt")"
    grep -q '|result=failed|' "$work/report.txt" && fail "a step failed: $(grep 'result=failed' "$work/report.txt")"
    while IFS= read -r line || [ -n "$line" ]; do
        case "$line" in
            expect-report:*)
                grep -qF -- "${line#expect-report: }" "$work/report.txt" || fail "the report lacks '${line#expect-report: }'" ;;
            expect-pixel:*)
                read -r png at colour <<<"${line#expect-pixel: }"
                got="$(pixel_of "$work/$png" "$at")"
                [[ "|${colour^^}|" == *"|${got^^}|"* ]] || fail "$png at $at is $got, not $colour" ;;
            expect-near:*)
                read -r png at colour <<<"${line#expect-near: }"
                got="$(pixel_of "$work/$png" "$at")"
                near_colour "$got" "$colour" || fail "$png at $at is $got, not near $colour" ;;
            expect-pdf-text:*)
                read -r doc text <<<"${line#expect-pdf-text: }"
                pdf_text "$pdf_dir" "$doc" > "$work/$doc.txt"
                grep -qF -- "$text" "$work/$doc.txt" || fail "the printed $doc lacks '$text': $(tr '\n' ' ' < "$work/$doc.txt")" ;;
            expect-file:*)
                read -r file_name file_args <<<"${line#expect-file: }"
                cmp -s "$work/$file_name" <(printf '%b' "$file_args") ||
                    fail "$file_name holds '$(od -c "$work/$file_name" 2>&1 | head -5)', not '$file_args'" ;;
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
    [ ${#only[@]} -eq 0 ] || [[ " ${only[*]} " == *" $name "* ]] || continue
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
