#!/bin/sh
# Runs a Windows test program as the unprivileged user nobody, with a Wine prefix and wineserver
# of its own on the display of the calling test environment. Usage: run-unprivileged.sh EXE ARGS...
set -eu
uid=65534
root=$(mktemp -d /tmp/fennoria-unprivileged-XXXXXX)
chown "$uid:$uid" "$root"

in_prefix() {
  wine_environment HOME="$root" setpriv --reuid=$uid --regid=$uid --clear-groups "$@"
}
. "$(dirname "$0")/own-prefix.sh"
run_in_own_prefix "$@"
