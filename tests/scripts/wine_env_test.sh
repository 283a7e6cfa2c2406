#!/usr/bin/env bash
# scripts/wine/wine-env leaves the caller alone: what the caller's shell exports of the emulation and
# the driver does not reach the run, and a wineserver of the caller's prefix outlives every exit
# of wine-env, the early ones included; and no wineserver that wine-env started leaves its folder
# in $TMPDIR (Debian's wineserver makes one at each start). The early exits are forced through
# programs the test puts first on PATH (an Xvfb that fails, an assembler that fails) and through
# a copy of the scripts with one of them replaced. Its normal end runs in two lanes, a test in the
# second as CTest hands a lane out.
# Usage: wine_env_test.sh SOURCE_DIR X86_64_TREE I686_TEST_PROGRAMS
set -euo pipefail
source_dir=$(realpath "$1")
x86_64_tree=$(realpath "$2")
i686_programs=$(realpath "$3")

scratch=$(mktemp -d "$PWD/wine-env-test.XXXXXX")
export TMPDIR="$scratch/tmp"
mkdir "$TMPDIR"
caller_prefix="$scratch/caller-prefix"
caller_server=""
caller_server_folder=""
end() {
  [ -z "$caller_server" ] || WINEPREFIX="$caller_prefix" /usr/bin/wineserver -k </dev/null >/dev/null 2>&1 || true
  [ -z "$caller_server" ] || wait "$caller_server" 2>/dev/null || true
  rm -rf "$scratch"
}
trap end EXIT

failures=0
fail() {
  echo "FAILED $*"
  failures=$((failures + 1))
}

# The caller's own prefix, with its wineserver running in the foreground of a child of ours;
# it serves once its socket is in its folder, which it makes its working folder.
mkdir -p "$caller_prefix"
start_caller_server() {
  WINEPREFIX="$caller_prefix" /usr/bin/wineserver -f -p </dev/null >/dev/null 2>&1 &
  caller_server=$!
  for _ in $(seq 100); do
    if [ -S "/proc/$caller_server/cwd/socket" ]; then
      caller_server_folder=$(realpath "/proc/$caller_server/cwd")
      return 0
    fi
    sleep 0.1
  done
  echo "FAILED the caller's wineserver made no socket"
  exit 1
}
start_caller_server

# A copy of the scripts, one of them (its path under scripts/) replaced by the given text.
scripts_with() {
  local tree
  tree="$scratch/tree-$(basename "$1")"
  mkdir -p "$tree"
  cp -r "$source_dir/scripts" "$tree/"
  printf '#!/bin/sh\n%s\n' "$2" >"$tree/scripts/$1"
  chmod +x "$tree/scripts/$1"
  echo "$tree/scripts"
}
shim() {
  mkdir -p "$scratch/shim-$1"
  printf '#!/bin/sh\nexit 1\n' >"$scratch/shim-$1/$1"
  chmod +x "$scratch/shim-$1/$1"
  echo "$scratch/shim-$1"
}

# One exit of wine-env: its name, the status it must end with, then the command line.
exit_leaves_caller_server() {
  local name=$1 expected=$2 status=0
  shift 2
  env WINEPREFIX="$caller_prefix" "$@" >"$scratch/$name.out" 2>&1 || status=$?
  if [ "$status" -ne "$expected" ]; then
    fail "$name: wine-env ended with $status, not $expected:"
    cat "$scratch/$name.out"
  fi
  if ! kill -0 "$caller_server" 2>/dev/null; then
    fail "$name: the caller's wineserver is gone"
    wait "$caller_server" || true
    start_caller_server
  fi
  [ -d "$caller_prefix" ] || fail "$name: the caller's prefix is gone"
  local folder
  for folder in "$TMPDIR"/*/*; do
    if [ -e "$folder" ] && [ "$folder" != "$caller_server_folder" ]; then
      fail "$name: wine-env left $folder"
    fi
  done
}

wine_env=$source_dir/scripts/wine/wine-env
exit_leaves_caller_server xvfb-fails 1 PATH="$(shim Xvfb):$PATH" "$wine_env" "$scratch/run" true
exit_leaves_caller_server cannot-tell 2 PATH="$(shim as):$PATH" "$wine_env" "$scratch/run" true
exit_leaves_caller_server mends-missing 1 \
  "$(scripts_with emulation/runs-32bit-code 'echo "32-bit programs run under the qemu-i386 emulator"')/wine/wine-env" \
  "$scratch/run" true
exit_leaves_caller_server prefix-fails 1 \
  "$(scripts_with wine/wine-prefix 'mkdir "$WINEPREFIX" && /usr/bin/wineserver -p && exit 1')/wine/wine-env" \
  "$scratch/run" true

# The command's own end, in two lanes, with what the caller exported of the emulation and the
# driver: inside, every such variable is this run's own, and the i686 driver, run in the second
# lane as CTest would hand it out, stretches no deadline by 9.
verdict_status=0
verdict=$("$source_dir/scripts/emulation/runs-32bit-code") || verdict_status=$?
in_lane_1="CTEST_RESOURCE_GROUP_COUNT=1 CTEST_RESOURCE_GROUP_0=lanes CTEST_RESOURCE_GROUP_0_LANES=id:1,slots:1"
inner="env >'$scratch/inside.env'
cp \"\$FENNORIA_LANES/lanes.json\" '$scratch/lanes.json'
$in_lane_1 '$source_dir/scripts/wine/in-lane' sh -c 'echo \"\$DISPLAY \$WINEPREFIX\"' >'$scratch/lane-1'
$in_lane_1 FENNORIA_TEST_PROGRAMS='Z:$i686_programs' '$source_dir/scripts/wine/wine-exec' \
  '$x86_64_tree/main_window_test.exe' --gtest_filter=MainWindow.IsDeclaredAsStated >'$scratch/driver.out' 2>&1
exit 3"
exit_leaves_caller_server command-ends 3 \
  FENNORIA_32BIT_EMULATED=1 FENNORIA_DEADLINE_FACTOR=9 FENNORIA_64BIT_DEADLINE_FACTOR=9 \
  FENNORIA_NO_32BIT_CODE=inherited \
  QEMU_RESERVED_VA=0x1000 FENNORIA_TEST_PROGRAMS=inherited \
  LD_PRELOAD="/elsewhere/\$LIB/libqemumends.so" "$wine_env" --lanes 2 "$scratch/run" sh -c "$inner"

inside() { sed -n "s/^$1=//p" "$scratch/inside.env"; }
# The lanes: CTest is handed both, and the second has a display and a prefix of its own.
lanes=$(grep -o '"id": "[0-9]*"' "$scratch/lanes.json" | tr -d '"' | tr '\n' ' ' || true)
[ "$lanes" = "id: 0 id: 1 " ] || fail "lanes.json does not hand out the two lanes: $(cat "$scratch/lanes.json")"
lane_display="" lane_prefix=""
read -r lane_display lane_prefix <"$scratch/lane-1" || true
[ "$lane_display" != "$(inside DISPLAY)" ] || fail "the second lane runs on the first lane's display"
[ "$lane_prefix" = "$scratch/run/lane-1/prefix" ] && [ -f "$lane_prefix/system.reg" ] ||
  fail "the second lane has no prefix of its own: $lane_prefix"

[ "$(inside FENNORIA_DEADLINE_FACTOR)" != 9 ] || fail "the caller's deadline factor 9 reached the run"
[ "$(inside FENNORIA_64BIT_DEADLINE_FACTOR)" != 9 ] ||
  fail "the caller's 64-bit deadline factor 9 reached the run"
[ "$(inside QEMU_RESERVED_VA)" != 0x1000 ] || fail "the caller's QEMU_RESERVED_VA reached the run"
[ "$(inside FENNORIA_TEST_PROGRAMS)" != inherited ] || fail "the caller's FENNORIA_TEST_PROGRAMS reached the run"
case "$(inside LD_PRELOAD)" in
  */elsewhere/*) fail "the caller's preloaded mends reached the run" ;;
esac
if [ "$verdict_status" -eq 0 ] && [[ $verdict != *emulator* ]]; then
  for variable in FENNORIA_32BIT_EMULATED FENNORIA_DEADLINE_FACTOR FENNORIA_64BIT_DEADLINE_FACTOR \
    FENNORIA_NO_32BIT_CODE \
    QEMU_RESERVED_VA LD_PRELOAD; do
    [ -z "$(inside $variable)" ] || fail "natively, $variable is set in the run: $(inside $variable)"
  done
  if grep -q 'Deadlines x\|Skipped' "$scratch/driver.out" || ! grep -q '^\[  PASSED  \] 1 test' "$scratch/driver.out"; then
    fail "natively, the i686 driver did not run one test with its own deadlines:"
    cat "$scratch/driver.out"
  fi
elif [ "$verdict_status" -eq 0 ]; then
  [ "$(inside FENNORIA_32BIT_EMULATED)" = "$verdict" ] || fail "FENNORIA_32BIT_EMULATED is not this run's verdict"
  if grep -q 'Deadlines x 9' "$scratch/driver.out"; then
    fail "the i686 driver took the caller's factor:"
    cat "$scratch/driver.out"
  fi
fi

[ "$failures" -eq 0 ] || exit 1
echo "wine-env left the caller's wineserver running and no server folder of its own on 5 exits, and let nothing of its shell decide the run"
