#!/bin/sh
# Runs a Windows test program as the unprivileged user nobody, with a Wine prefix and wineserver
# of its own on the display of the calling test environment. Usage: run-unprivileged.sh EXE ARGS...
set -eu
uid=65534
root=$(mktemp -d /tmp/fennoria-unprivileged-XXXXXX)
chown "$uid:$uid" "$root"

as_nobody() {
  setpriv --reuid=$uid --regid=$uid --clear-groups \
    env HOME="$root" WINEPREFIX="$root/prefix" WINEARCH=win64 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree=;mshtml=" "$@"
}
cleanup() {
  as_nobody /usr/bin/wineserver -k </dev/null >/dev/null 2>&1 || true
  as_nobody /usr/bin/wineserver -w </dev/null >/dev/null 2>&1 || true
  rm -rf "$root"
}
trap cleanup EXIT

# As in scripts/wine-env: Wine's helpers must not inherit our output, or CTest waits on them.
as_nobody mkdir "$root/prefix"
as_nobody /usr/bin/wineserver -p </dev/null >/dev/null 2>&1
as_nobody /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1
as_nobody mkdir -p "$root/prefix/drive_c/windows/Fonts"
as_nobody cp /usr/share/wine/fonts/*.ttf "$root/prefix/drive_c/windows/Fonts/"
as_nobody /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
  </dev/null >/dev/null 2>&1
# As in scripts/wine-env: an unreported failure starts no debugger of Wine's own.
aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
as_nobody /usr/lib/wine/wine64 reg add "$aedebug" /v Debugger /d '' /f </dev/null >/dev/null 2>&1
as_nobody /usr/lib/wine/wine64 reg add "$aedebug" /v Auto /d 0 /f </dev/null >/dev/null 2>&1
as_nobody /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1

as_nobody /usr/lib/wine/wine64 "$@"
