#!/bin/sh
# Runs a Windows program under Wine on a virtual X display of its own, for the tests of the
# window. The prefix is these tests' own (display_prefix.sh): its Wine server and desktop process
# end with each run (persistence 0, waited for), before the display goes.
#   with_display.sh WINEPREFIX WINE64 PROGRAM [ARGS...]
set -eu
prefix=$1 wine=$2
shift 2
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C
unset WAYLAND_DISPLAY
server=$(dirname "$(readlink -f "$wine")")/wineserver
[ -x "$server" ] || server=wineserver
exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    server=$1 wine=$2; shift 2
    "$server" -p0
    status=0
    "$wine" "$@" || status=$?
    "$server" -w
    exit $status' sh "$server" "$wine" "$@"
