#!/usr/bin/env bash
# A program that opens no window starts without the window libraries: the engine binds them on
# first use. Its process loads none of user32, gdi32, the common controls and dialogs, the shell,
# sound, printing, OLE or rich edit; a program that calls into user32 through a library call
# loads them (which also shows that the loader's trace is read right).
#
#   startup_libraries_test.sh ENGINE.exe KBUILD
#
# The loads are read from Wine's loader trace (WINEDEBUG=+loaddll), the lines of the program's
# own main thread only: a Wine session that starts with the program has other processes load
# these libraries at the same time.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
engine="$1" kbuild="$2"
work="$repo/build/startup-libraries-test"
window_libraries='user32|gdi32|comctl32|comdlg32|shell32|winmm|winspool|ole32|oleaut32|riched20|riched32'

say() { printf 'startup-libraries: %s\n' "$*" >&2; }
fail() { say "FAIL: $*"; exit 1; }

mkdir -p "$work"
printf 'END\n' > "$work/empty.kb"
cat > "$work/calls_user32.kb" <<'PROGRAM'
DIM n : INT
DECLARE "user32.dll", GetSystemMetrics(index:INT), INT
n = GetSystemMetrics(0)
PROGRAM

# Prints, in lower case, the base names of the libraries that PROGRAM's main thread loaded.
libraries_loaded_by() {
  local name="$1" log="$work/$1.loaddll" tid
  "$kbuild" pack "$work/$name.kb" -o "$work/$name.exe" --engine "$engine" >/dev/null
  # Standard error to a file: processes of the session inherit it and may outlive the program.
  (cd "$work" && WINEDEBUG=+loaddll "$repo/platform/winrun" "$name.exe" </dev/null >/dev/null 2>"$log") ||
    fail "$name.exe did not end with 0"
  tid="$(grep -a -m1 "Loaded .*\\\\$name.exe\"" "$log" | cut -d: -f1)"
  [ -n "$tid" ] || fail "no loader trace for $name.exe (see $log)"
  grep -ai "^$tid:trace:loaddll:.*Loaded .*\.\(dll\|drv\)\"" "$log" |
    sed -E 's/.*\\\\([^\\"]+)\.(dll|drv)".*/\1/I' | tr 'A-Z' 'a-z'
}

empty="$(libraries_loaded_by empty)"
echo "$empty" | grep -qx msvcrt || fail "the empty program's trace shows no C library: $(echo $empty)"
if window="$(echo "$empty" | grep -Ex "$window_libraries")"; then
  fail "the empty program loaded $(echo $window)"
fi

calls="$(libraries_loaded_by calls_user32)"
for wanted in user32 ole32 riched32; do
  echo "$calls" | grep -qx "$wanted" || fail "a program calling user32 did not load $wanted: $(echo $calls)"
done
say "ok: the empty program loaded $(echo $empty)"
