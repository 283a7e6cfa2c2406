#!/bin/sh
# Runs a Windows test program as the unprivileged user nobody, with a Wine prefix and wineserver
# of its own on the display of the calling test environment. Usage: run-unprivileged.sh EXE ARGS...
set -eu
uid=65534
root=$(mktemp -d /tmp/fennoria-unprivileged-XXXXXX)
chown "$uid:$uid" "$root"

in_prefix() {
  setpriv --reuid=$uid --regid=$uid --clear-groups \
    env HOME="$root" WINEPREFIX="$root/prefix" WINEARCH=win64 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree=;mshtml=" "$@"
}
. "$(dirname "$0")/own-prefix.sh"
trap end_own_prefix EXIT

make_own_prefix
in_prefix /usr/lib/wine/wine64 "$@"
