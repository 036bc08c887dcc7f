#!/usr/bin/env bash
# A Windows test program under Wine against the token bench: starts our pcscd with two readers,
# lays a token on the first, runs the program with the test winscard.dll (which forwards to
# pcsc-lite), then checks on the token that the program burnt the seed: the token holds it, and
# its code at its own clock is what oathtool computes from it. When the program creates the file
# "place" in the folder ONDREL_WINE_SIGNAL names, a token is laid on the second reader; when it
# then creates "lift", the token is lifted again.
#
#   wine_bench_test.sh ROOT PROGRAM.exe BRIDGE_DIR WINEPREFIX WINE64 TOKENSIM_DIR
#
# Needs what the token bench needs: a private /run (tools/test runs ctest in one) and
# ondrel-tokensim, which the default preset builds.
set -uo pipefail
root=$1 program=$2 bridge=$3 prefix=$4 wine=$5
export ONDREL_BIN=$6
bench="$root/tools/bench"

# The test program spells the same name in the ANSI code page (tests/wine/bench_env.h).
name="Ondrel Wine Ä"
serial=4172081000042
offset=3600
seed=3132333435363738393031323334353637383930  # "12345678901234567890"

fail() { echo "wine_bench_test: $*" >&2; exit 1; }

[ -x "$ONDREL_BIN/ondrel-tokensim" ] ||
    fail "$ONDREL_BIN/ondrel-tokensim is missing: build the default preset's ondrel-tokensim first"
command -v oathtool >/dev/null || fail "oathtool is missing: run tools/setup"
"$bench" start "$name" >/dev/null || fail "the bench did not start (see above)"
signal="$(mktemp -d)"
placer=
trap '[ -n "$placer" ] && kill "$placer" 2>/dev/null; rm -rf "$signal"; "$bench" stop' EXIT
"$bench" place 0 --serial "$serial" --offset "$offset" >/dev/null || fail "no token laid on"
(
    while [ ! -e "$signal/place" ]; do sleep 0.05; done
    "$bench" place 1 --serial 4172081000043 >/dev/null
    while [ ! -e "$signal/lift" ]; do sleep 0.05; done
    "$bench" lift 1 >/dev/null
) &
placer=$!

# winscard=n: the test winscard.dll in the prefix's system32, which forwards every call to
# ondrel_winscard, the winelib DLL that WINEDLLPATH finds; it calls pcsc-lite.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C WINEPREFIX="$prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=;winscard=n;ondrel_winscard=b" WINEDLLPATH="$bridge" \
    ONDREL_WINE_SERIAL="$serial" ONDREL_WINE_OFFSET="$offset" ONDREL_WINE_SEED="$seed" \
    ONDREL_WINE_SIGNAL="Z:$signal" \
    "$wine" "$program" || status=1

# The token's own state, clock and code from the same instant.
line="$("$bench" status 0 | cut -f4)"
value() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<" $line"; }
held="$(value seed)" clock="$(value clock)" code="$(value code)"
if [ "$held" != "$seed" ]; then
    echo "wine_bench_test: the token holds seed $held, not $seed" >&2
    status=1
fi
expected="$(oathtool --totp --now "@$clock" "$seed" 2>&1)"
if [ -z "$clock" ] || [ "$code" != "$expected" ]; then
    echo "wine_bench_test: the token's code $code at clock $clock is not oathtool's $expected" >&2
    status=1
fi
[ $status -eq 0 ] && echo "wine_bench_test: the token holds the seed; its code $code is oathtool's"
exit $status
