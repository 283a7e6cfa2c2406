#!/usr/bin/env bash
# Where the kernel gives no user namespace a binfmt_misc of its own, FENNORIA_EMULATE_32BIT=1
# scripts/front/setup registers qemu-i386 machine-wide and says so in one line, with how to undo it.
# Shown without touching the machine: inside a user and mount namespace whose own binfmt_misc
# stands in for the machine's, with an unshare first on PATH that fails, as on an older kernel.
# Skipped (TEST_SKIPPED_STATUS of tests/numbers) where the emulator is not installed: the set-up
# would install it, which a namespace cannot.
# Usage: setup_fallback_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
source "$source_dir/tests/numbers"
[ -x /usr/bin/qemu-i386-static ] || {
  echo "qemu-user-static is not installed"
  exit "$TEST_SKIPPED_STATUS"
}

scratch=$(mktemp -d "$PWD/setup-fallback-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/shim"
printf '#!/bin/sh\nexit 1\n' >"$scratch/shim/unshare"
chmod +x "$scratch/shim/unshare"
outside_before=$(ls /proc/sys/fs/binfmt_misc)

# shellcheck disable=SC2016 # expanded inside the namespace
unshare --user --map-root-user --mount --propagation private sh -c '
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  PATH="$1:$PATH" FENNORIA_EMULATE_32BIT=1 "$2/scripts/front/setup" >"$3/setup.out" 2>&1 || echo "status $?" >>"$3/setup.out"
  cat /proc/sys/fs/binfmt_misc/qemu-i386 >"$3/entry" 2>&1 || true
' sh "$scratch/shim" "$source_dir" "$scratch"

failures=0
fail() {
  echo "FAILED $*"
  failures=$((failures + 1))
}
grep -q 'registered machine-wide.*undo: echo -1 > /proc/sys/fs/binfmt_misc/qemu-i386' "$scratch/setup.out" ||
  fail "no line of the machine-wide registration and its undo"
grep -q '^interpreter /usr/bin/qemu-i386-static' "$scratch/entry" || fail "qemu-i386 is not registered: $(cat "$scratch/entry")"
! grep -q '^status' "$scratch/setup.out" || fail "the set-up failed"
[ "$(ls /proc/sys/fs/binfmt_misc)" = "$outside_before" ] || fail "the machine's own binfmt_misc changed"
[ "$failures" -eq 0 ] || { cat "$scratch/setup.out"; exit 1; }
cat "$scratch/setup.out"
