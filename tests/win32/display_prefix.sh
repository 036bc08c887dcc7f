#!/bin/sh
# Creates the Wine prefix of the window tests. Its windows open in a virtual desktop, a window
# of its own on the X display that Wine manages itself: without a window manager Wine would wait
# two seconds for each window it unmaps, and would draw no title bars.
#   display_prefix.sh WINEPREFIX WINE64
set -eu
prefix=$1 wine=$2
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C
unset DISPLAY WAYLAND_DISPLAY
server=$(dirname "$(readlink -f "$wine")")/wineserver
[ -x "$server" ] || server=wineserver
log=$prefix.log
{
    "$wine" wineboot --init &&
        "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f &&
        "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x800 /f &&
        "$server" -w
} >"$log" 2>&1 || {
    cat "$log"
    exit 1
}
