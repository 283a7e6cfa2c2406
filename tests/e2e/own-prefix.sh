# Sourced by the scripts that run a Windows test program with a Wine prefix and wineserver of its
# own on the display of the calling test environment. The sourcing script sets root, a new
# folder, and defines in_prefix, which runs its arguments as the test program is to run, through
# wine_environment.

# Runs its arguments with the prefix's Wine settings.
wine_environment() {
  env WINEPREFIX="$root/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" \
    "$@"
}

# Ends the prefix's wineserver and removes the folder: for the trap on EXIT.
end_own_prefix() {
  in_prefix /usr/bin/wineserver -k </dev/null >/dev/null 2>&1 || true
  in_prefix /usr/bin/wineserver -w </dev/null >/dev/null 2>&1 || true
  rm -rf "$root"
}

# As in scripts/wine-env: Wine's helpers must not inherit our output, or CTest waits on them.
make_own_prefix() {
  in_prefix mkdir "$root/prefix"
  in_prefix /usr/bin/wineserver -p </dev/null >/dev/null 2>&1
  in_prefix /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1
  in_prefix mkdir -p "$root/prefix/drive_c/windows/Fonts"
  in_prefix cp /usr/share/wine/fonts/*.ttf "$root/prefix/drive_c/windows/Fonts/"
  in_prefix /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
    </dev/null >/dev/null 2>&1
  # As in scripts/wine-env: an unreported failure starts no debugger of Wine's own.
  aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
  in_prefix /usr/lib/wine/wine64 reg add "$aedebug" /v Debugger /d '' /f </dev/null >/dev/null 2>&1
  in_prefix /usr/lib/wine/wine64 reg add "$aedebug" /v Auto /d 0 /f </dev/null >/dev/null 2>&1
  in_prefix /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1
}

# Makes the prefix, runs the test program with its arguments in it and ends the prefix.
run_in_own_prefix() {
  trap end_own_prefix EXIT
  make_own_prefix
  in_prefix /usr/lib/wine/wine64 "$@"
}
