#!/usr/bin/env bash
# TamrekOndrel.exe under Wine, end to end on the token bench: our pcscd with a token laid on the
# first reader, the program on a virtual X display with the test winscard.dll (which forwards to
# pcsc-lite), driven through its controls by operator_driver.exe. Then the program's files and
# the token are checked: the log line, the CSV row, the seed the token holds, and the token's
# code at its own clock against oathtool's from the CSV's secret.
#
#   program_bench_test.sh ROOT PROGRAM.exe DRIVER.exe BRIDGE_DIR WINEPREFIX WINE64 TOKENSIM_DIR
#
# Needs what the token bench needs: a private /run (tools/test runs ctest in one) and
# ondrel-tokensim, which the default preset builds.
set -uo pipefail
root=$1 program=$2 driver=$3 bridge=$4 prefix=$5 wine=$6
export ONDREL_BIN=$7
bench="$root/tools/bench"

serial=4172081000077
offset=-5400
seed=JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP

fail() { echo "program_bench_test: $*" >&2; exit 1; }

[ -x "$ONDREL_BIN/ondrel-tokensim" ] ||
    fail "$ONDREL_BIN/ondrel-tokensim is missing: build the default preset's ondrel-tokensim first"
command -v oathtool >/dev/null || fail "oathtool is missing: run tools/setup"
work=$(mktemp -d) || fail "no temporary folder"
"$bench" start "Ondrel Program" >/dev/null || fail "the bench did not start (see above)"
trap '"$bench" stop; rm -rf "$work"' EXIT
"$bench" place 0 --serial "$serial" --offset "$offset" >/dev/null || fail "no token laid on"

# The program runs in the empty folder, where it writes its log and CSV files; Wine reaches the
# Linux file system as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
server=$(dirname "$(readlink -f "$wine")")/wineserver
[ -x "$server" ] || server=wineserver
status=0
(
    cd "$work" || exit 1
    env -u WAYLAND_DISPLAY LC_ALL=C WINEPREFIX="$prefix" WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=;winscard=n;ondrel_winscard=b" WINEDLLPATH="$bridge" \
        xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
            server=$1 wine=$2; shift 2
            "$server" -p0
            status=0
            "$wine" "$@" || status=$?
            "$server" -w
            exit $status' sh "$server" "$wine" "$driver" "$(windows_path "$program")" "$seed"
) || status=1
[ $status -eq 0 ] || fail "the program was not driven to a burn (see above)"

# The log line: time stamp, serial number, success, CR LF.
log="$work/TamrekOndrelLog.txt"
grep -Eq "^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} $serial Success"$'\r'"\$" "$log" ||
    fail "no log line of the burn in TamrekOndrelLog.txt: $(cat -A "$log" 2>&1)"
# The CSV row: the serial number, the secret in base32.
csv=$(ls "$work"/*.csv 2>/dev/null)
[ "$(echo "$csv" | wc -l)" = 1 ] && [ -n "$csv" ] || fail "not one CSV file: $(ls "$work")"
row=$(tr -d '\r' <"$csv" | awk -F, -v s="$serial" '$2 == s')
[ "$(echo "$row" | wc -l)" = 1 ] && [ -n "$row" ] || fail "no single CSV row of $serial: $(cat "$csv")"
secret=$(echo "$row" | cut -d, -f3)
[ "$secret" = "$seed" ] || fail "the CSV's secret $secret is not the typed seed $seed"

# The token's own state, clock and code from the same instant.
line="$("$bench" status 0 | cut -f4)"
value() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<" $line"; }
held="$(value seed)" clock="$(value clock)" code="$(value code)"
hex=$(printf '%s' "$secret" | base32 -d | od -An -tx1 | tr -d ' \n' | tr a-f A-F)
[ "$(echo "$held" | tr a-f A-F)" = "$hex" ] || fail "the token holds seed $held, not the CSV's $hex"
expected="$(oathtool --totp --base32 --now "@$clock" "$secret" 2>&1)"
[ -n "$clock" ] && [ "$code" = "$expected" ] ||
    fail "the token's code $code at clock $clock is not oathtool's $expected"
echo "program_bench_test: log line, CSV row and the token's code $code agree with oathtool"
