#!/usr/bin/env bash
# Self-test of the UI helper: runs uihelper.exe on uifixture.exe for each thing the helper does
# (capturing output, answering boxes, and each step of a script: waits, window lists,
# screenshots, clicks, keys, typed text, the close box) and checks the report it prints and the
# screenshots it writes (with ImageMagick).
#
#   tests/uihelper/selftest.sh DIR
#
# DIR holds uihelper.exe and uifixture.exe (tests/uihelper of the Windows build tree). RUNWIN is
# the command that runs a Windows program, word-split (default: wine, which needs a DISPLAY for
# the windows). CASE_MS (default 120000) is the helper's --timeout for each case, generous for
# slow emulation. SIDE_BY_SIDE (default 3) is how many helper runs may go at once in the cases
# that neither click nor type (each watches only its own program's windows). Prints "N passed,
# N failed" and exits non-zero when a case failed.
set -u

dir=${1:?usage: selftest.sh DIR (the directory that holds uihelper.exe and uifixture.exe)}
dir=$(cd "$dir" && pwd) || exit 2
runwin=${RUNWIN:-wine}
case_ms=${CASE_MS:-120000}
side_by_side=${SIDE_BY_SIDE:-3}
helper=$dir/uihelper.exe
fixture=$dir/uifixture.exe
for exe in "$helper" "$fixture"; do
  [[ -f $exe ]] || { echo "selftest: $exe is missing" >&2; exit 2; }
done
# Beside the programs, so that whatever runs them sees these files at the same paths.
work=$(mktemp -d "$dir/selftest.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

passed=0
failed=0

# invoke NAME ARGS...: runs the helper with ARGS; leaves its report in NAME.out (carriage returns
# that a terminal on the way may add are dropped: report values never hold one), its standard
# error in NAME.err, its exit status in NAME.rc and the seconds it took in NAME.secs.
invoke() {
  local name=$1 start=$SECONDS
  shift
  # shellcheck disable=SC2086  # RUNWIN is a command with arguments
  $runwin "$helper" "$@" >"$work/$name.raw" 2>"$work/$name.err" </dev/null
  echo $? >"$work/$name.rc"
  echo $((SECONDS - start)) >"$work/$name.secs"
  tr -d '\r' <"$work/$name.raw" >"$work/$name.out"
}

# run NAME OPTIONS... -- PROGRAM ARGS...: the helper's run command (a --timeout among OPTIONS
# overrides the case's).
run() {
  local name=$1
  shift
  invoke "$name" run --timeout "$case_ms" "$@"
}

# beside COMMAND ARGS...: runs an invoke or run in the background, with at most SIDE_BY_SIDE of
# them under way; all_done waits for them all before their reports are checked.
beside() {
  while (($(jobs -rp | wc -l) >= side_by_side)); do wait -n; done
  "$@" &
}
all_done() { wait; }

# records NAME KEY: the values of all KEY records, one a line.
records() { sed -n "s/^$2: //p" "$work/$1.out"; }

# check CASE NAME KEY=VALUE...: one case, passed when the helper ran and each KEY's records are
# exactly VALUE (several records joined by newlines; an empty VALUE: no such record).
check() { check_status "$1" "$2" 0 "${@:3}"; }

# check_status CASE NAME STATUS KEY=VALUE...: check, for a run that ends with exit status STATUS.
check_status() {
  local desc=$1 name=$2 status=$3 pair key want got
  shift 3
  local problems=()
  local rc
  rc=$(cat "$work/$name.rc")
  [[ $rc == "$status" ]] || problems+=("helper exit status $rc, want $status; stderr: $(tail -c 400 "$work/$name.err")")
  for pair in "$@"; do
    key=${pair%%=*}
    want=${pair#*=}
    got=$(records "$name" "$key")
    [[ $got == "$want" ]] || problems+=("$key: want [$want]" "$key: got  [$got]")
  done
  verdict "$desc" "$name" "${problems[@]+"${problems[@]}"}"
}

# step_results NAME: the result of each step, in order, joined by commas ("ok,failed,skipped").
step_results() { records "$1" step | sed -E 's/^n=[0-9]+\|result=([a-z]+)\|.*/\1/' | paste -sd, -; }

# step_detail NAME N: the detail of step N.
step_detail() { records "$1" step | sed -n "s/^n=$2|[^|]*|[^|]*|detail=//p"; }

# listed NAME DEPTH FIELD: FIELD of the first window at DEPTH that a list step recorded.
listed() { records "$1" list | grep -m1 "|depth=$2|" | tr '|' '\n' | sed -n "s/^$3=//p"; }

# pixel FILE X Y: the colour ImageMagick reads at X,Y, as srgb(R,G,B).
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info: 2>&1; }

# verdict CASE NAME [PROBLEM...]: counts the case; prints the problems and the report if any.
verdict() {
  local desc=$1 name=$2
  shift 2
  if (($# == 0)); then
    passed=$((passed + 1))
    echo "ok   $desc"
  else
    failed=$((failed + 1))
    echo "FAIL $desc"
    printf '       %s\n' "$@"
    cut -c 1-300 "$work/$name.out" | sed 's/^/       | /'
  fi
}

# --- Cases that neither click nor type: their runs go side by side, then each is checked.
# shellcheck disable=SC1003  # the backslash before the closing quote is the point
beside run quoting -- "$fixture" print 'a "b" c\' print '' print 'back\\"slash' print 'k=v|w	tab'
beside run out -- "$fixture" print hello eprint 'to err' print 'two words'
printf 'line1\nline2\r\n\001\377end' >"$work/input.bin"
beside run stdin --stdin "$work/input.bin" -- "$fixture" echo-stdin
beside run nostdin -- "$fixture" echo-stdin print 'done'
beside run fill -- "$fixture" fill 300000
exit_codes=(0 7 255 3221225477 4294967295)
for code in "${exit_codes[@]}"; do beside run "exit$code" -- "$fixture" print x exit "$code"; done
# shellcheck disable=SC1003  # the fixture turns \\ into one backslash
beside run box -- "$fixture" print before box 'Cap|x=y' 'line1\nline2\ttab\\' ok print after
# CASE|HELPER OPTIONS|STYLE|BUTTONS|PRESSED|RESULT
press_cases=$(cat <<'CASES'
default button of a Yes/No box||yesno|Yes,No|Yes|IDYES
default button is the box's default, not the first||yesno+def2|Yes,No|No|IDNO
--press chooses by text|--press No|yesno+iconquestion|Yes,No|No|IDNO
--press ignores accelerator marks|--press &No|yesno|Yes,No|No|IDNO
--press-id chooses by control id|--press-id 6|yesno+def2|Yes,No|Yes|IDYES
three buttons, the last pressed|--press Cancel|yesnocancel|Yes,No,Cancel|Cancel|IDCANCEL
CASES
)
n=0
while IFS='|' read -r desc opts style buttons pressed result; do
  n=$((n + 1))
  # shellcheck disable=SC2086  # the options are words
  beside run "press$n" $opts -- "$fixture" box Q 'Sure?' "$style"
done <<<"$press_cases"
beside run twoboxes --press Cancel -- "$fixture" box One first ok box Two second okcancel
beside run window -- "$fixture" window 'Fixture Window' print shown
# The time-out needs only the program's start before it: the run's own limit is short.
beside run timeout --timeout 4000 -- "$fixture" print early sleep 600000
beside run noredirect --no-redirect -- "$fixture" print unseen eprint unseen exit 5
beside run nostart -- "$dir/no-such-program.exe"
usage_cases='
run
walk -- x.exe
run --timeout soon -- x.exe
run --timeout 10
run --bogus -- x.exe
run --press OK --press-id 1 -- x.exe
run --no-redirect --stdin in.txt -- x.exe'
# Steps are checked before the program starts.
step_cases='
bogus
click 1
click 1,y
key Ctrl+
key Hyper+A
wait-window
wait-window timeout=100
type "open
screenshot a.png via=paint
close how=never
sleep soon
list title=X
wait-exit title=X'
n=0
while IFS= read -r args; do
  n=$((n + 1))
  # shellcheck disable=SC2086
  beside invoke "usage$n" $args
done <<<"$usage_cases"
n=0
while IFS= read -r step; do
  n=$((n + 1))
  beside invoke "usagestep$n" run --step "$step" -- x.exe
done <<<"$step_cases"
beside invoke usagefile run --steps "$work/no-such-file" -- x.exe
printf 'list\nclick 1\n' >"$work/bad-steps.txt"
beside invoke usageline run --steps "$work/bad-steps.txt" -- x.exe
all_done

# --- standard output, standard error, and the quoting of the program's arguments
check "stdout and stderr are captured apart" out \
  'started=1' 'window=' 'box=' 'timeout=0' 'exit=0' \
  'stdout=hello\ntwo words\n' 'stderr=to err\n'
check "arguments reach the program unchanged; | = tab escaped" quoting \
  'stdout=a "b" c\\\n\nback\\\\"slash\nk\x3Dv\x7Cw\ttab\n'

# --- standard input
check "--stdin feeds the file; control and high bytes escaped" stdin \
  'stdout=line1\nline2\r\n\x01\xFFend' 'exit=0'
check "without --stdin the input is empty and ends at once" nostdin 'stdout=done\n' 'timeout=0'

# --- output larger than a pipe holds, on both streams at once
problems=()
[[ $(cat "$work/fill.rc") == 0 ]] || problems+=("helper exit status $(cat "$work/fill.rc")")
[[ $(records fill timeout) == 0 ]] || problems+=("the program did not finish (timeout)")
for key in stdout stderr; do
  size=$(records fill "$key" | tr -d '\n' | wc -c)
  ((size == 300000)) || problems+=("$key: want 300000 bytes, got $size")
done
verdict "300000 bytes on stdout and on stderr are drained" fill "${problems[@]+"${problems[@]}"}"

# --- exit codes, as unsigned numbers
for code in "${exit_codes[@]}"; do
  check "exit code $code" "exit$code" "exit=$code" 'stdout=x\n'
done

# --- message boxes
check "a message box is reported and its OK pressed" box \
  'window=class=#32770|title=Cap\x7Cx\x3Dy' \
  'box=caption=Cap\x7Cx\x3Dy|text=line1\nline2\ttab\\|buttons=OK|pressed=OK' \
  'stdout=before\nbox IDOK\nafter\n' 'exit=0' 'timeout=0'
n=0
while IFS='|' read -r desc opts style buttons pressed result; do
  n=$((n + 1))
  check "$desc" "press$n" "box=caption=Q|text=Sure?|buttons=$buttons|pressed=$pressed" \
    "stdout=box $result\n" 'timeout=0'
done <<<"$press_cases"
check "each box once, in order; a box without the chosen button gets its default" twoboxes \
  $'box=caption=One|text=first|buttons=OK|pressed=OK\ncaption=Two|text=second|buttons=OK,Cancel|pressed=Cancel' \
  $'window=class=#32770|title=One\nclass=#32770|title=Two' \
  'stdout=box IDOK\nbox IDCANCEL\n'

# --- a plain window
check "a visible window is reported" window \
  'window=class=KestrunFixtureWindow|title=Fixture Window' 'box=' 'stdout=shown\n'

# --- timeout
check "a program over its time is killed" timeout 'timeout=1' 'exit=1' 'stdout=early\n'
secs=$(cat "$work/timeout.secs")
if ((secs < 200)); then verdict "the kill does not wait for the program" timeout
else verdict "the kill does not wait for the program" timeout "took $secs s"; fi

# --- no redirection
check "--no-redirect: exit code only, no output captured" noredirect 'exit=5' 'stdout=' 'stderr='

# --- the helper's own errors
# usage_refused PREFIX LABEL TEXT CASES: each of the CASES (one a line), run as PREFIXn, ended with
# status 2, TEXT on stderr and no report; what differs is added to problems, named LABEL 'case'.
usage_refused() {
  local prefix=$1 label=$2 text=$3 case n=0
  while IFS= read -r case; do
    n=$((n + 1))
    rc=$(cat "$work/$prefix$n.rc")
    [[ $rc == 2 ]] || problems+=("$label'$case': exit status $rc, want 2")
    grep -q "$text" "$work/$prefix$n.err" || problems+=("$label'$case': no [$text] on stderr")
    [[ ! -s $work/$prefix$n.out ]] || problems+=("$label'$case': printed a report")
  done <<<"$4"
}
problems=()
usage_refused usage '' 'usage: uihelper run' "$usage_cases"
usage_refused usagestep 'step ' 'wait-window SEL' "$step_cases"
[[ $(cat "$work/usagefile.rc") == 2 ]] || problems+=("--steps with a missing file: exit status $(cat "$work/usagefile.rc")")
grep -q 'line 2' "$work/usageline.err" || problems+=("a bad step file line is not named: $(head -1 "$work/usageline.err")")
verdict "usage errors: status 2, usage text, no report" usage "${problems[@]+"${problems[@]}"}"

problems=()
[[ $(cat "$work/nostart.rc") == 3 ]] || problems+=("exit status $(cat "$work/nostart.rc"), want 3")
grep -q 'uihelper: cannot start' "$work/nostart.err" || problems+=("no message on stderr")
[[ ! -s $work/nostart.out ]] || problems+=("printed a report")
verdict "a program that cannot start: status 3 and a message" nostart "${problems[@]+"${problems[@]}"}"

# --- steps: acting on a window as a person does
# No window manager runs on the test display. Wine draws the captions of the windows it does not
# leave to a manager (unmanaged, or not decorated by one); the others have no caption on the
# screen. The fixture gets its caption drawn, so that its close box can be clicked; a copy of it
# is left to the missing manager, whatever the prefix's own setting.
# wine_option EXE NAME VALUE: an X11 driver option of Wine for one program.
wine_option() {
  # shellcheck disable=SC2086  # RUNWIN is a command with arguments
  $runwin reg add "HKCU\\Software\\Wine\\AppDefaults\\$1\\X11 Driver" /v "$2" /t REG_SZ /d "$3" /f >/dev/null 2>&1
}
wine_option uifixture.exe Decorated N
cp "$fixture" "$work/undecorated.exe"
wine_option undecorated.exe Managed Y
wine_option undecorated.exe Decorated Y

run events --step 'wait-window title=Events' --step list \
  --step "screenshot \"$work/client.png\"" --step "screenshot \"$work/window.png\" area=window" \
  --step 'click 30,40' --step 'double-click 100,50' --step 'right-click 5,6' \
  --step 'type "Hello, World!"' --step 'key Return Alt+F Ctrl+Shift+Tab Escape F5' \
  --step 'wait-window title="key F5" timeout=10000' --step close --step wait-exit \
  -- "$fixture" events Events exit 7
check "clicks, keys, typed text and the close box reach the window as a person's" events \
  'stdout=click 30,40\nclick 100,50\ndouble-click 100,50\nright-click 5,6\ntyped Hello, World!\nkey Return\nkey Alt+F\nkey Ctrl+Shift+Tab\nkey Escape\nkey F5\nclose-box\nclose\n' \
  'window=class=KestrunFixtureEvents|title=Events' 'exit=7' 'timeout=0'

problems=()
[[ $(step_results events) == ok,ok,ok,ok,ok,ok,ok,ok,ok,ok,ok,ok ]] || problems+=("step results: $(step_results events)")
[[ $(step_detail events 12) == 'exit code 7' ]] || problems+=("wait-exit: $(step_detail events 12)")
[[ $(step_detail events 11) == 'clicked the close box at screen '* ]] || problems+=("close: $(step_detail events 11)")
verdict "every step succeeds; wait-exit reports the exit code" events "${problems[@]+"${problems[@]}"}"

# The list: the window, its panel and the panel's label, each placed where the fixture put it.
problems=()
IFS=, read -r cx cy cw ch <<<"$(listed events 0 client)"
IFS=, read -r px py pw ph <<<"$(listed events 1 client)"
IFS=, read -r lx ly lw lh <<<"$(listed events 2 client)"
IFS=, read -r left top right bottom <<<"$(listed events 0 rect)"
[[ $(records events list | sed -E 's/\|(rect|client)=[^|]*//g') == \
  $'step=2|depth=0|class=KestrunFixtureEvents|title=Events|id=0|visible=1\nstep=2|depth=1|class=Static|title=Panel|id=101|visible=1\nstep=2|depth=2|class=Static|title=Label|id=102|visible=1' ]] ||
  problems+=("list records: $(records events list)")
[[ "$cw,$ch" == 320,240 ]] || problems+=("client size $cw,$ch, want 320,240")
((left <= cx && top <= cy && right >= cx + cw && bottom >= cy + ch)) || problems+=("the rectangle does not hold the client area")
[[ "$((px - cx)),$((py - cy)),$pw,$ph" == 200,160,100,60 ]] || problems+=("panel at $px,$py size $pw,$ph")
[[ "$((lx - px)),$((ly - py)),$lw,$lh" == 10,10,80,20 ]] || problems+=("label at $lx,$ly size $lw,$lh")
[[ $(step_detail events 5) == "screen $((cx + 30)),$((cy + 40))" ]] || problems+=("click: $(step_detail events 5)")
verdict "list: top-level and child windows with screen rectangles and client sizes" events "${problems[@]+"${problems[@]}"}"

# The screenshots: valid PNG files with the fixture's colours at their places.
problems=()
declare -A colour=([blue]='srgb(32,128,192)' [red]='srgb(255,0,0)')
for shot in client window; do
  info=$(identify -format '%m %w %h' "$work/$shot.png" 2>&1)
  want="PNG 320 240"
  [[ $shot == window ]] && want="PNG $((right - left)) $((bottom - top))"
  [[ $info == "$want" ]] || problems+=("$shot.png: identify says [$info], want [$want]")
done
# X Y COLOUR, in client coordinates: the block's corners and the background just outside them.
while read -r x y want; do
  for shot in client window; do
    dx=0 dy=0
    [[ $shot == window ]] && dx=$((cx - left)) dy=$((cy - top))
    got=$(pixel "$work/$shot.png" $((x + dx)) $((y + dy)))
    [[ $got == "${colour[$want]}" ]] || problems+=("$shot.png at client $x,$y: $got, want ${colour[$want]}")
  done
done <<'PIXELS'
100 100 blue
10 10 red
49 29 red
9 10 blue
50 29 blue
49 30 blue
319 239 blue
PIXELS
[[ $(pixel "$work/client.png" 205 215) != "${colour[blue]}" ]] || problems+=("the panel is missing from the picture")
verdict "screenshots of the client area and the whole window hold its pixels" events "${problems[@]+"${problems[@]}"}"

# Selectors by part of a title and by class; message boxes are answered while steps wait.
run selectors --step 'wait-window title~="ture Win" class~=FixtureWin' \
  --step 'wait-gone class=KestrunFixtureWindow' --step wait-exit \
  -- "$fixture" window 'Fixture Window' box Q 'Sure?' yesno exit 3
check "substring and class selectors; wait-gone; a box during a wait is answered" selectors \
  'box=caption=Q|text=Sure?|buttons=Yes,No|pressed=Yes' 'stdout=box IDYES\n' 'exit=3'
problems=()
[[ $(step_results selectors) == ok,ok,ok ]] || problems+=("results $(step_results selectors)")
verdict "selectors: every step succeeds" selectors "${problems[@]+"${problems[@]}"}"

# A step file (UTF-8), between --step options, in the order given; '=' in quotes is text; a
# character no key of the layout gives is typed as itself.
printf '# typed, then a key\n\n  wait-window title="Two Words"\ntype "a b=c\303\251\342\202\254"\r\nkey Tab\n' \
  >"$work/steps.txt"
run stepfile --step 'wait-window class=KestrunFixtureEvents' --steps "$work/steps.txt" \
  --step 'close how=command' -- "$fixture" events 'Two Words'
check "--steps FILE: comments and blank lines skipped, steps kept in order" stepfile \
  'stdout=typed a b\x3Dc\xC3\xA9\xE2\x82\xAC\nkey Tab\nclose\n' 'exit=0' 'timeout=0'

# The close box where the screen does not show it: the close command, or a failure if only a
# click will do.
run closeauto --step 'wait-window title=U' --step close -- "$work/undecorated.exe" events U
check "close without a caption on the screen sends the close command" closeauto 'stdout=close\n' 'exit=0'
problems=()
[[ $(step_detail closeauto 2) == 'sent the close command (the screen does not show the close box'* ]] ||
  problems+=("detail: $(step_detail closeauto 2)")
verdict "close reports that it sent the command" closeauto "${problems[@]+"${problems[@]}"}"

# Steps that fail: the program is ended at once, later steps are skipped, the status is 4.
# CASE|EXTRA OPTIONS|STEPS (;-separated)|PROGRAM ARGS|RESULTS|DETAIL OF THE FAILED STEP|EXIT|TIMEOUT
while IFS='|' read -r desc extra steps args results detail exit timedout; do
  name=fail$((passed + failed))
  stepargs=()
  IFS=';' read -ra list <<<"$steps"
  for s in "${list[@]}"; do stepargs+=(--step "$s"); done
  # shellcheck disable=SC2086  # the options and the program's arguments are words
  run "$name" $extra "${stepargs[@]}" -- "$fixture" $args
  check_status "$desc" "$name" 4 "exit=$exit" "timeout=$timedout"
  problems=()
  [[ $(step_results "$name") == "$results" ]] || problems+=("results $(step_results "$name"), want $results")
  n=$(step_results "$name" | tr , '\n' | grep -n failed | cut -d: -f1)
  [[ $(step_detail "$name" "$n") == *"$detail"* ]] || problems+=("detail [$(step_detail "$name" "$n")]")
  (($(cat "$work/$name.secs") < 60)) || problems+=("took $(cat "$work/$name.secs") s")
  verdict "$desc: reported" "$name" "${problems[@]+"${problems[@]}"}"
done <<'CASES'
a window that never comes||wait-window title=Nope timeout=1500;list|events Events|failed,skipped|no window with title\x3DNope after|1|0
a step without a current window||click 1,1|events Events|failed|no current window|1|0
a click outside the client area||wait-window title=Events;click 320,10|events Events|ok,failed|outside the client area of 320x240|1|0
a selector that finds nothing||wait-window title=Events;key F1 title=Other|events Events|ok,failed|no visible window with title\x3DOther|1|0
a step after the program ended||wait-exit;click 1,1|print x|ok,failed|the program has ended|0|0
a program that does not end||wait-exit timeout=1000|sleep 600000|failed|the program is still running|1|0
the run's time-out during a wait|--timeout 3000|wait-window title=Nope|sleep 600000|failed|the run's time-out|1|1
CASES

run closeclick --step 'wait-window title=U' --step 'close how=click' -- "$work/undecorated.exe" events U
check_status "close how=click fails where the screen does not show the close box" closeclick 4 'stdout=' 'exit=1'

echo "$passed passed, $failed failed"
((failed == 0))
