#!/usr/bin/env bash
# Builds both products a second time, from a copy of the sources in a folder of another name
# with the Makefile's own configuration, and compares them byte for byte with the given ones.
# Usage: build_elsewhere.sh SOURCE_DIR I686_PRODUCT X86_64_PRODUCT JOBS
set -euo pipefail

source_dir=$(realpath "$1")
declare -A given=([win32]=$(realpath "$2") [win64]=$(realpath "$3"))
jobs=$4

scratch=$(mktemp -d "$PWD/elsewhere.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
copy="$scratch/another-checkout"
mkdir "$copy"
tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -

failed=0
for tree in win32 win64; do
  make -s -C "$copy" "build/$tree/Makefile" >/dev/null
  cmake --build "$copy/build/$tree" -j "$jobs" --target Fennoria6Diag >/dev/null
  rebuilt="$copy/build/$tree/Fennoria6Diag.exe"
  sha256sum "${given[$tree]}" "$rebuilt"
  if ! cmp "${given[$tree]}" "$rebuilt"; then
    echo "FAILED the $tree product differs when built in $copy"
    failed=1
  fi
done
exit $failed
