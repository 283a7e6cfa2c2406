#!/bin/sh
# Runs a Windows test program under a Unix locale, with a Wine prefix and wineserver of its own
# made under that locale: Wine takes the ANSI code page of the prefix and of every program in it
# from the locale (de_DE.UTF-8: 1252, ru_RU.UTF-8: 1251, el_GR.UTF-8: 1253).
# Usage: run-in-locale.sh LOCALE EXE ARGS...
set -eu
locale=$1
shift
root=$(mktemp -d /tmp/fennoria-locale-XXXXXX)

in_prefix() {
  wine_environment LC_ALL="$locale" "$@"
}
. "$(dirname "$0")/own-prefix.sh"
run_in_own_prefix "$@"
