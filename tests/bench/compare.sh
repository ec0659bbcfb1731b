#!/usr/bin/env bash
# The comparing benchmark (./kestrun bench): the four programs of tests/bench/compare, written in
# Kestrun and in the dialects of three other BASIC interpreters from Debian (brandy, yabasic,
# sdlBasic), timed with hyperfine in one run.
#
#   tests/bench/compare.sh [RUNS]      (default 10 runs a command)
#
# Needs the native tree (bench_program), the Windows tree (kestrun.exe, idle_program.exe), the
# builder and the peers installed (./kestrun bench sees to all of it).
#
# Every interpreter must print the expected results (NAME.expected) or the benchmark fails. Each
# figure is a median with the start-up of the same interpreter's empty program subtracted: every
# program is timed in three rounds, each of which times the empty program and the program of every
# interpreter side by side, and the figure is the median over the rounds of the program's median
# less the empty program's median of the same round.
# Kestrun is timed twice: the core in-process (bench_program, natively) and the packed program
# under Wine. The ratio is Kestrun's time over the fastest peer's: below 1 means faster.
# Last, the start-up of an empty packed program is set against a Windows program that does
# nothing, both under Wine, in the same run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
runs="${1:-10}"
rounds=3
programs=(loop fib strings sieve)
work="$repo/build/bench"
native="$repo/build/native/bin/bench_program"
engine="$repo/build/win/bin/kestrun.exe"
idle="$repo/build/win/bin/idle_program.exe"
kbuild="$repo/build/native/bin/kbuild"
mode="$("$repo/platform/hostcaps" mode)"

say() { printf 'bench: %s\n' "$*" >&2; }

mkdir -p "$work/sdl"
rm -f "$work"/*.csv

# The peers draw no screen: brandy and sdlBasic get SDL's dummy drivers, their output goes to
# standard output (brandy) or to result.txt beside the program (sdlBasic runs in its folder).
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Where 32-bit code runs only through emulation, the packed programs run under the host's Wine
# through QEMU: in a prefix of their own, since build/wine is the test VM's, which its Wine may be
# using (and which the VM makes again when it lacks the VM's mark).
if [ "$mode" = native ]; then
  export WINEPREFIX="${WINEPREFIX:-$repo/build/wine}"
else
  export WINEPREFIX="$repo/build/wine-bench"
fi
export WINEDEBUG=-all

# ---- Commands ------------------------------------------------------------------------------------

# The command line that runs PROGRAM (a base name, or "empty") with interpreter WHO.
command_for() {
  local who="$1" name="$2"
  case "$who" in
    native) echo "$native $work/$name.kb" ;;
    wine) echo "wine $work/$name.exe" ;;
    brandy) echo "brandy -quit $work/$name.bbc" ;;
    yabasic) echo "yabasic $work/$name.yab" ;;
    sdlbasic) echo "sdlBrt --nosound --nosocket --nodefaults $work/$name.sdlbas" ;;
  esac
}

# What WHO printed for PROGRAM, one value a line, blanks at line ends and empty lines dropped.
printed_by() {
  local who="$1" name="$2" cmd
  cmd="$(command_for "$who" "$name")"
  if [ "$who" = sdlbasic ]; then
    rm -f "$work/result.txt"
    (cd "$work/sdl" && $cmd >/dev/null 2>&1) || true
    cat "$work/result.txt" 2>/dev/null || true
  else
    (cd "$work/sdl" && $cmd 2>/dev/null) || true
  fi | tr -d '\r' | sed 's/[[:space:]]*$//' | sed '/^$/d'
}

# ---- Preparation ---------------------------------------------------------------------------------

if [ "$mode" = native ]; then
  who_all=(native wine brandy yabasic sdlbasic)
  peers=(brandy yabasic sdlbasic)
else
  who_all=(native wine)
  peers=()
fi

for name in "${programs[@]}" empty; do
  for ext in kb bbc yab sdlbas; do cp "$here/compare/$name.$ext" "$work/"; done
  "$kbuild" pack "$work/$name.kb" -o "$work/$name.exe" --engine "$engine" >/dev/null
done
# A program that prints one line: its start-up against the empty program's is what opening the
# console for the first PRINT costs, which every Kestrun figure under Wine includes.
cp "$here/compare/print_one.kb" "$work/"
"$kbuild" pack "$work/print_one.kb" -o "$work/print_one.exe" --engine "$engine" >/dev/null
cp "$idle" "$work/idle.exe"

# A Wine server that stays for the whole run, so that no timed run pays for starting one.
if [ "$mode" = native ]; then
  "$repo/platform/winrun" --start >/dev/null 2>&1 || true
  export DISPLAY="${DISPLAY:-:${KESTRUN_XVFB_DISPLAY:-97}}"
  wineserver -p 600 2>/dev/null || true  # already running for this prefix: it stays
  wine "$work/idle.exe" >/dev/null 2>&1 || true
fi

failed=0
for name in "${programs[@]}"; do
  want="$(cat "$here/compare/$name.expected")"
  for who in "${who_all[@]}"; do
    got="$(printed_by "$who" "$name")"
    if [ "$got" != "$want" ]; then
      say "$who printed for $name: $(echo "$got" | paste -sd' ') (expected $(echo "$want" | paste -sd' '))"
      failed=1
    fi
  done
done
[ "$failed" = 0 ] || { say "an interpreter printed wrong results; no table"; exit 1; }

# ---- Timing --------------------------------------------------------------------------------------

# Median in milliseconds of each command in CSV (hyperfine's export, seconds), in order.
medians() { awk -F, 'NR > 1 { printf "%.1f\n", $4 * 1000 }' "$1"; }

# Times PROGRAM with every interpreter in $rounds rounds; prints "who ms" lines. Each round is one
# hyperfine run of each interpreter's empty program and PROGRAM, side by side, so that a start-up
# that is slow for a while (a loaded host, a Wine process start that takes 20 ms one time and 75
# the next) weighs on both medians of a round alike; the figure is the median over the rounds of
# the program's median less the empty program's, 0 when that is below 0.
time_program() {
  local name="$1" cmds=() who round column=1
  for who in "${who_all[@]}"; do cmds+=("$(command_for "$who" empty)" "$(command_for "$who" "$name")"); done
  : > "$work/$name.rounds"
  for ((round = 1; round <= rounds; round++)); do
    (cd "$work/sdl" && hyperfine -N --style none --warmup 1 --runs "$runs" \
       --export-csv "$work/$name.csv" "${cmds[@]}" >/dev/null 2>&1)
    medians "$work/$name.csv" | paste -sd' ' >> "$work/$name.rounds"
  done
  for who in "${who_all[@]}"; do
    awk -v c="$column" '{ d = $(c + 1) - $c; print (d < 0 ? 0 : d) }' "$work/$name.rounds" | sort -n |
      awk -v who="$who" '{ v[NR] = $1 } END { printf "%s %.1f\n", who, NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
    column=$((column + 2))
  done
}

say "host: $mode; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $runs runs a command, $rounds rounds"
declare -A took
for name in "${programs[@]}"; do
  say "timing $name"
  while read -r who ms; do took[$name.$who]=$ms; done < <(time_program "$name")
done

# ---- Table ---------------------------------------------------------------------------------------

ms() { awk -v v="$1" 'BEGIN { printf "%.0f", v }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) print "-"; else printf "%.2f", a / b }'; }

echo
if [ "$mode" != native ]; then
  echo "This host runs 32-bit code only through emulation: the figures come from QEMU, so Kestrun"
  echo "is compared with itself here (the core in-process against the packed program under Wine)."
  echo
  echo "| program | Kestrun in-process (ms) | Kestrun under Wine (ms) |"
  echo "|---|---:|---:|"
  for name in "${programs[@]}"; do
    echo "| $name | $(ms "${took[$name.native]}") | $(ms "${took[$name.wine]}") |"
  done
else
  echo "Medians of $runs runs, start-up (the empty program of each, timed beside it) subtracted, median of $rounds rounds," \
       "in ms; ratio = Kestrun / fastest peer."
  echo
  echo "| program | Kestrun in-process | Kestrun under Wine | brandy | yabasic | sdlBasic | fastest peer | ratio in-process | ratio Wine |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
  for name in "${programs[@]}"; do
    best=""
    for who in "${peers[@]}"; do
      v="${took[$name.$who]}"
      if [ -z "$best" ] || awk -v a="$v" -v b="$best" 'BEGIN { exit !(a < b) }'; then best="$v"; fi
    done
    echo "| $name | $(ms "${took[$name.native]}") | $(ms "${took[$name.wine]}") | $(ms "${took[$name.brandy]}") |" \
         "$(ms "${took[$name.yabasic]}") | $(ms "${took[$name.sdlbasic]}") | $(ms "$best") |" \
         "$(ratio "${took[$name.native]}" "$best") | $(ratio "${took[$name.wine]}" "$best") |"
  done
  echo
  echo "Start-up under Wine (medians, ms):"
  # A start-up takes a few tens of milliseconds, so a passing load on the host weighs much: the two
  # programs take turns in five rounds of at least 10 runs each, and each figure is the median of
  # its five round medians.
  startup_runs=$((runs > 10 ? runs : 10))
  : > "$work/startup-rounds.txt"
  for round in 1 2 3 4 5; do
    (cd "$work" && hyperfine -N --style none --warmup 2 --runs "$startup_runs" --export-csv "$work/startup.csv" \
       "wine $work/empty.exe" "wine $work/idle.exe" >/dev/null 2>&1)
    medians "$work/startup.csv" | paste -sd' ' >> "$work/startup-rounds.txt"
  done
  median_of_column() { awk -v c="$1" '{ print $c }' "$work/startup-rounds.txt" | sort -n | sed -n 3p; }
  empty_ms="$(median_of_column 1)" idle_ms="$(median_of_column 2)"
  echo "| empty packed program | Windows program that does nothing | ratio |"
  echo "|---:|---:|---:|"
  echo "| $(ms "$empty_ms") | $(ms "$idle_ms") | $(ratio "$empty_ms" "$idle_ms") |"
  echo
  (cd "$work" && hyperfine -N --style none --warmup 2 --runs "$startup_runs" --export-csv "$work/console.csv" \
     "wine $work/empty.exe" "wine $work/print_one.exe" >/dev/null 2>&1)
  read -r empty_again print_ms < <(medians "$work/console.csv" | paste -sd' ')
  echo "Opening the console for the first PRINT under Wine (a one-line program against the empty one):" \
       "$(ms "$(awk -v a="$print_ms" -v b="$empty_again" 'BEGIN { print a - b }')") ms, included in every figure of the Wine column."
  wineserver -k 2>/dev/null || true
fi
