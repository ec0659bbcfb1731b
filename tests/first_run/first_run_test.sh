#!/usr/bin/env bash
# The first command a new user gives, in a clean clone: `./kestrun run examples/hello.kb`.
#
#   first_run_test.sh
#
# 1. With the mingw-w64 toolchain hidden from PATH the command fails at once with a message that
#    names what is missing, and leaves no half-configured tree behind.
# 2. A tree that an earlier failed configure left broken (a cache without build files) does not
#    stay broken: with the toolchain back, the same command builds what it needs and runs the
#    program, without anything removed by hand.
# The clone is of the committed state (HEAD). It lies inside this checkout's build folder and
# shares its Wine prefix (and, on a host that runs Wine in the VM, that VM, which sees the build
# folder), so no new prefix is made and no second VM boots.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
mkdir -p "$repo/build"
work="$(mktemp -d "$repo/build/first-run.XXXXXX")"
trap 'rm -rf "$work"' EXIT
say() { printf 'first-run: %s\n' "$*" >&2; }
fail() { say "FAIL: $*"; exit 1; }

git clone -q "$repo" "$work/clone"
export WINEPREFIX="${WINEPREFIX:-$repo/build/wine}" VM32_BUILD="${VM32_BUILD:-$repo/build}"

# Every program of PATH but the mingw-w64 toolchain's (links in one folder; /bin is /usr/bin here).
mkdir -p "$work/path"
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
    [ -d "$dir" ] || continue
    for tool in "$dir"/*; do
        name="$(basename "$tool")"
        case "$name" in i686-w64-mingw32-*) continue ;; esac
        [ -e "$work/path/$name" ] || ln -s "$tool" "$work/path/$name"
    done
done

cd "$work/clone"
say "toolchain hidden"
if PATH="$work/path" ./kestrun run examples/hello.kb </dev/null >"$work/hidden.out" 2>&1; then
    fail "the run succeeded without a compiler"
fi
grep -q 'i686-w64-mingw32-gcc-posix.*not on PATH' "$work/hidden.out" ||
    fail "the message does not name the missing compiler: $(cat "$work/hidden.out")"
[ ! -f build/win/CMakeCache.txt ] || fail "a configure cache was left behind"

say "a broken tree from an earlier failed configure, toolchain back"
mkdir -p build/win
echo 'CMAKE_CXX_COMPILER:FILEPATH=i686-w64-mingw32-g++-posix-NOTFOUND' > build/win/CMakeCache.txt
printf 'Ada\n' | ./kestrun run examples/hello.kb >"$work/run.out" 2>&1 ||
    fail "the run failed: $(tail -20 "$work/run.out")"
grep -q 'Nice to meet you, Ada\.' "$work/run.out" || fail "the program's answer is missing: $(tail -20 "$work/run.out")"
[ ! -d build/sanitize ] || fail "run built the sanitizer tree, which it does not need"
say "ok"
