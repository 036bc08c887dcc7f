#!/usr/bin/env bash
# tamrek-ondrel-cli.exe under Wine against the token bench, through the test winscard.dll (which
# forwards to pcsc-lite): readers lists the bench's readers, read shows the token laid on the
# first and finds none on the second, set-time sets the token's clock.
#
#   cli_bench_test.sh ROOT CLI.exe BRIDGE_DIR WINEPREFIX WINE64 TOKENSIM_DIR
#
# Needs what the token bench needs: a private /run (tools/test runs ctest in one) and
# ondrel-tokensim, which the default preset builds.
set -uo pipefail
root=$1 program=$2 bridge=$3 prefix=$4 wine=$5
export ONDREL_BIN=$6
bench="$root/tools/bench"

# A letter beyond ASCII: the name crosses UTF-8 (pcscd, the shell), UTF-16 (WinSCard's W calls)
# and the ANSI code page 1252 (the program's command line and output).
name="Ondrel Wine Ä"
serial=4172081000043
field_time=2031/05/06/07/08/09
field_seconds=1935817689

fail() { echo "cli_bench_test: $*" >&2; exit 1; }

[ -x "$ONDREL_BIN/ondrel-tokensim" ] ||
    fail "$ONDREL_BIN/ondrel-tokensim is missing: build the default preset's ondrel-tokensim first"
"$bench" start "$name" >/dev/null || fail "the bench did not start (see above)"
trap '"$bench" stop' EXIT
"$bench" place 0 --serial "$serial" >/dev/null || fail "no token laid on"

# Wine reads the command line in the Unix charset: UTF-8 here, so the reader's name arrives whole.
cli() {
    env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 WINEPREFIX="$prefix" WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=;winscard=n;ondrel_winscard=b" WINEDLLPATH="$bridge" \
        "$wine" "$program" "$@"
}
# The program's output in UTF-8 without the console's CR.
utf8() { iconv -f CP1252 -t UTF-8 | tr -d '\r'; }

status=0
readers="$(cli readers | utf8)"
expected="$(printf '%s\n%s' "$name 00 00" "$name 00 01")"
[ "$readers" = "$expected" ] || { echo "cli_bench_test: readers printed: $readers" >&2; status=1; }

read="$(cli read --reader "$name 00 00" | utf8)"
[[ "$read" == "serial: $serial"$'\n'"clock:  "* ]] ||
    { echo "cli_bench_test: read printed: $read" >&2; status=1; }

cli read --reader "$name 00 01" >/dev/null 2>&1
code=$?
[ $code -eq 6 ] || { echo "cli_bench_test: read on the empty reader ended with $code, not 6" >&2; status=1; }

cli set-time --reader "$name 00 00" --time "$field_time" >/dev/null ||
    { echo "cli_bench_test: set-time failed" >&2; status=1; }
clock="$("$bench" status 0 | cut -f4 | sed -n 's/.*\bclock=\([0-9]*\).*/\1/p')"
if [ -z "$clock" ] || [ "$clock" -lt $field_seconds ] || [ "$clock" -gt $((field_seconds + 10)) ]; then
    echo "cli_bench_test: the token's clock is $clock, not $field_time" >&2
    status=1
fi
[ $status -eq 0 ] && echo "cli_bench_test: readers, read and set-time work under Wine"
exit $status
