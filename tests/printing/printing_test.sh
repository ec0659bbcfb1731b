#!/usr/bin/env bash
# Printing as a user's program prints: raw jobs, windows through the print dialog, the dialog
# confirmed and cancelled, and a machine without any printer. Every job goes to the PDF queue of
# platform/printer_queue (the default printer), and the PDF files are read back.
#
#   printing_test.sh ENGINE.exe UIHELPER.exe KBUILD.exe
#
# The work files stay in build/printing-test for a look. The test's own PDF files (their names
# carry a tag of this run) are removed at the end.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
[ $# -eq 3 ] || { sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
engine="$(realpath "$1")" uihelper="$(realpath "$2")" kbuild="$(realpath "$3")"
export WINEPREFIX="${WINEPREFIX:-$repo/build/wine}" WINEDEBUG="${WINEDEBUG:--all}"
winrun="$repo/platform/winrun"
queue="$repo/platform/printer_queue"

failures=0
say() { printf 'printing: %s\n' "$*" >&2; }
pass() { say "ok   $*"; }
fail() { say "FAIL $*"; failures=$((failures + 1)); }

"$queue" ensure
pdf_dir="$("$queue" pdf-dir)"
printer="$("$queue" name)"
tag="kt$$"
work="$repo/build/printing-test"
rm -rf "$work" && mkdir -p "$work"
cp "$engine" "$work/kestrun.exe"
cp "$uihelper" "$work/uihelper.exe"
cp "$kbuild" "$work/kbuild.exe"
"$winrun" --start
# The queue goes back however the test ends (the no-printer case takes it away).
trap '"$queue" ensure >/dev/null 2>&1 || true; rm -f "$pdf_dir/$tag"-*' EXIT

# Packs work/NAME.kb into work/NAME.exe.
pack() {
    ( cd "$work" && "$winrun" kbuild.exe pack "$1.kb" -o "$1.exe" --engine kestrun.exe )
}

# Runs work/NAME.exe through the UI helper with the steps that follow; the report goes to
# work/NAME.report.
run_ui() {
    local name="$1" args=() step
    shift
    for step in "$@"; do args+=(--step "$step"); done
    ( cd "$work" && timeout 300 "$winrun" uihelper.exe run --timeout 90000 "${args[@]}" -- "$name.exe" \
        > "$name.report" 2>&1 ) || true
}

# The program's standard output in a report, escapes as the helper wrote them.
stdout_of() { sed -n 's/^stdout: //p' "$work/$1.report"; }

# The PDF file of the job whose document name starts with PREFIX, once it is there (at most
# 60 s); nothing when none comes.
wait_pdf() {
    local waited=0 file
    while [ "$waited" -lt 60 ]; do
        file="$(ls -t "$pdf_dir/$1"*.pdf 2>/dev/null | head -n1 || true)"
        # A file the converter still writes has no end marker yet.
        if [ -n "$file" ] && tail -c 64 "$file" | grep -q '%%EOF'; then
            echo "$file"
            return 0
        fi
        sleep 1; waited=$((waited + 1))
    done
}

# Text with every run of blanks made one blank, ends trimmed.
squeeze() { tr -s ' \t\f' ' ' | sed 's/^ //; s/ $//'; }

# The lines of page N of a PDF, squeezed, each ended by "|"; blank lines left out.
page_text() { pdftotext -layout -f "$2" -l "$2" "$1" - | squeeze | grep -v '^$' | tr '\n' '|'; }

# The colour of pixel X,Y of a picture as #RRGGBB.
pixel_of() { convert "$1" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6 | sed 's/^/#/'; }

# ---- a raw job: five lines on two pages, numbers as the print statement prints them ----------
cat > "$work/raw.kb" <<EOF
DIM h : INT
DIM exact : DOUBLE
DIM big : DOUBLE
DIM low : DOUBLE
DIM half : DOUBLE
exact = 16777217.5
big = 3000000000
low = -2147483649
half = 2.5
h = OPENPRINTER(DEFAULTPRINTER(), "$tag-raw", "RAW")
PRINT "handle ", h
PRINTLINE h, "line one"
PRINTLINE h, "line two"
PRINTLINE h, "line three"
NEWPRINTERPAGE h
PRINTLINE h, "line four"
PRINTLINE h, "numbers", exact, " ", big, " ", low, " ", 12, half
CLOSEPRINTER h
PRINT "numbers", exact, " ", big, " ", low, " ", 12, half
EOF
pack raw
run_ui raw wait-exit
pdf="$(wait_pdf "$tag-raw")"
if [ -z "$pdf" ]; then
    fail "raw job: no PDF (report: $(tr '\n' ' ' < "$work/raw.report"))"
else
    pages="$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')"
    first="$(page_text "$pdf" 1)"
    second="$(page_text "$pdf" 2)"
    [ "$pages" = 2 ] && pass "raw job: two pages" || fail "raw job: $pages pages, not 2"
    [ "$first" = "line one|line two|line three|" ] && pass "raw job: page one" ||
        fail "raw job: page one reads '$first'"
    # The console's line (the print statement) is the printed line's text.
    console="$(stdout_of raw | sed 's/\\n/\n/g' | grep '^numbers' | squeeze)"
    [ "$second" = "line four|$console|" ] && [ "$console" = "numbers 16777217.50 3000000000 -2147483649 12 2.50" ] &&
        pass "raw job: page two, numbers as the console prints them" ||
        fail "raw job: page two reads '$second', the console '$console'"
fi

# ---- windows on paper: a red and a blue block where the scaling puts them ------------------------
# With a surface the surface is printed; without, the handler draws onto the page. Either way the
# screen (sW x sH) is scaled by min(page width / sW, page height / sH) from the page's top left.
for kind in surface handler; do
    flags=0
    [ "$kind" = handler ] && flags=0x10
    cat > "$work/window-$kind.kb" <<EOF
DIM w : WINDOW
DIM sw : INT
DIM sh : INT
GETSCREENSIZE sw, sh
OPENWINDOW w, 0, 0, 400, 300, $flags, 0, "$tag-window-$kind", onEvent
drawBlocks
PRINTWINDOW w
PRINT "screen ", sw, sh
CLOSEWINDOW w
END
SUB drawBlocks
  RECTANGLE w, 100, 100, 200, 100, RGB(255, 0, 0), RGB(255, 0, 0)
  RECTANGLE w, 600, 400, 100, 100, RGB(0, 0, 255), RGB(0, 0, 255)
  RETURN
SUB onEvent
  IF @EVT_CODE = @MSG_PAINT
    drawBlocks
  ENDIF
  RETURN
EOF
    pack "window-$kind"
    run_ui "window-$kind" 'wait-window title=Print' 'key Return' wait-exit
    pdf="$(wait_pdf "$tag-window-$kind")"
    if [ -z "$pdf" ]; then
        fail "window ($kind): no PDF (report: $(tr '\n' ' ' < "$work/window-$kind.report"))"
        continue
    fi
    read -r sw sh < <(stdout_of "window-$kind" | sed 's/\\n/\n/g' | sed -n 's/^screen //p')
    pdftoppm -r 72 -png -f 1 -l 1 "$pdf" "$work/window-$kind"
    png="$(ls "$work/window-$kind"*.png | head -n1)"
    read -r pw ph < <(convert "$png" -format '%w %h\n' info:)
    # Points of the picture for screen points: x * scale, the page at 72 dots an inch.
    at() { awk -v x="$1" -v y="$2" -v pw="$pw" -v ph="$ph" -v sw="$sw" -v sh="$sh" \
        'BEGIN { k = pw / sw; if (ph / sh < k) k = ph / sh; printf "%d %d\n", x * k, y * k }'; }
    bad=""
    while read -r x y want; do
        read -r px py < <(at "$x" "$y")
        got="$(pixel_of "$png" "$px" "$py")"
        [ "$got" = "$want" ] || bad+=" ($x,$y)->($px,$py) $got not $want;"
    done <<'POINTS'
110 110 #FF0000
290 190 #FF0000
200 150 #FF0000
90 150 #FFFFFF
310 150 #FFFFFF
200 210 #FFFFFF
610 410 #0000FF
690 490 #0000FF
650 520 #FFFFFF
POINTS
    [ -z "$bad" ] && pass "window ($kind): blocks at their scaled places (screen ${sw}x$sh, page ${pw}x$ph)" ||
        fail "window ($kind):$bad"
done

# ---- the print dialog: confirmed, it gives the printer and the choices; cancelled, nothing -------
cat > "$work/dialog.kb" <<EOF
DIM w : WINDOW
DIM first : INT
DIM last : INT
DIM copies : INT
DIM collate : INT
DIM name : STRING
first = 1
last = 5
copies = 2
collate = 0
OPENWINDOW w, 0, 0, 300, 200, 0, 0, "$tag-dialog", onEvent
name = PRINTDIALOG(w, first, last, copies, collate)
PRINT "chosen [", name, "] ", first, last, copies, collate
PRINTWINDOW w
PRINT "after the window"
CLOSEWINDOW w
END
SUB onEvent
  RETURN
EOF
pack dialog
# Confirmed, then the window's own dialog cancelled: nothing of the window is printed. The two
# dialogs have one title: the second is looked for once the first has surely gone.
run_ui dialog 'wait-window title=Print' 'key Return' 'sleep 1500' 'wait-window title=Print' \
    'key Escape' wait-exit
out="$(stdout_of dialog)"
[ "$out" = "chosen [$printer] -1 -1 2 0 \\nafter the window\\n" ] && pass "dialog confirmed: '$out'" ||
    fail "dialog confirmed: stdout '$out' (report: $(tr '\n' ' ' < "$work/dialog.report"))"
run_ui dialog 'wait-window title=Print' 'key Escape' 'sleep 1500' 'wait-window title=Print' \
    'key Escape' wait-exit
out="$(stdout_of dialog)"
[ "$out" = "chosen [] 1 5 2 0 \\nafter the window\\n" ] && pass "dialog cancelled: '$out'" ||
    fail "dialog cancelled: stdout '$out'"
sleep 5
if ls "$pdf_dir/$tag-dialog"* >/dev/null 2>&1; then fail "a cancelled print dialog printed"; else
    pass "cancelled print dialogs printed nothing"; fi

# ---- no printer at all: every statement answers, nothing hangs -----------------------------------
cat > "$work/none.kb" <<EOF
DIM w : WINDOW
DIM h : INT
DIM first : INT
DIM last : INT
DIM copies : INT
DIM collate : INT
first = 1
last = 2
copies = 1
PRINT "default [", DEFAULTPRINTER(), "]"
h = OPENPRINTER("$printer", "$tag-none", "RAW")
PRINT "handle ", h
PRINTLINE h, "nowhere"
NEWPRINTERPAGE h
CLOSEPRINTER h
OPENWINDOW w, 0, 0, 300, 200, 0, 0, "$tag-none", onEvent
PRINT "dialog [", PRINTDIALOG(w, first, last, copies, collate), "] ", first, last
PRINTWINDOW w
PRINT "done"
CLOSEWINDOW w
END
SUB onEvent
  RETURN
EOF
pack none
"$queue" remove
run_ui none wait-exit
"$queue" ensure
out="$(stdout_of none)"
[ "$out" = "default []\\nhandle 0 \\ndialog [] 1 2 \\ndone\\n" ] && pass "no printer: '$out'" ||
    fail "no printer: stdout '$out' (report: $(tr '\n' ' ' < "$work/none.report"))"
# The platform's dialog says there is no printer in a box (the helper answers it), once for each
# dialog.
boxes="$(grep -c '^box: caption=Print|' "$work/none.report" || true)"
[ "$boxes" = 2 ] && pass "no printer: each dialog said so once" || fail "no printer: $boxes boxes, not 2"

[ "$failures" -eq 0 ] || { say "$failures failed"; exit 1; }
say "all passed"
