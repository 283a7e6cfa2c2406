# Sourced by the scripts that run a Windows test program with a Wine prefix and wineserver of its
# own on the display of the calling test environment. The sourcing script sets root, a new
# folder, and defines in_prefix, which runs its arguments as the test program is to run, through
# wine_environment.

# Runs its arguments with the prefix's Wine settings.
wine_environment() {
  env WINEPREFIX="$root/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" \
    "$@"
}

# Ends the prefix's wineserver and removes the folder, the server's own too: for the trap on
# EXIT.
end_own_prefix() {
  "$(dirname "$0")/../../../scripts/wine/end-wine-prefix" "$root/prefix"
  rm -rf "$root"
}

# As scripts/wine/wine-env makes its own.
make_own_prefix() {
  in_prefix "$(dirname "$0")/../../../scripts/wine/wine-prefix"
}

# Makes the prefix, runs the test program with its arguments in it and ends the prefix.
run_in_own_prefix() {
  trap end_own_prefix EXIT
  make_own_prefix
  in_prefix /usr/lib/wine/wine64 "$@"
}
