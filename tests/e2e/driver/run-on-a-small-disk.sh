#!/bin/sh
# Runs a Windows test program beside a small filesystem of its own: a tmpfs mounted in a user and
# mount namespace of the test's own, never the machine's, and unmounted after. The wineserver
# opens files for its clients, so a Wine prefix and wineserver of the test's own are made inside
# that namespace, where they see the mount; on the display of the calling test environment.
# FENNORIA_SMALL_DISK names the mount point, as a Unix path. Usage: run-on-a-small-disk.sh EXE ARGS...
set -eu
if [ "${1:-}" != --in-its-namespace ]; then
  # The namespace's root is the caller, mapped: nothing outside it changes.
  exec unshare --user --map-root-user --mount --propagation private \
    sh "$0" --in-its-namespace "$@"
fi
shift
root=$(mktemp -d /tmp/fennoria-small-disk-XXXXXX)
mkdir "$root/disk"
# Sixteen pages: filled by the test in a moment, and small enough that a filler file fills it.
mount -t tmpfs -o size=64k,mode=0755 tmpfs "$root/disk"

in_prefix() {
  wine_environment FENNORIA_SMALL_DISK="$root/disk" "$@"
}
. "$(dirname "$0")/own-prefix.sh"

# The wineserver first, which may hold a file of the mount open; then the mount; then the folder.
end_small_disk() {
  "$(dirname "$0")/../../../scripts/wine/end-wine-prefix" "$root/prefix"
  umount "$root/disk"
  rm -rf "$root"
}
trap end_small_disk EXIT
make_own_prefix
in_prefix /usr/lib/wine/wine64 "$@"
