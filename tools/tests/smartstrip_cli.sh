#!/usr/bin/env bash
# smartstrip from the shell: quoted semicolon table, CRLF input, a short data line, the prolog.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/cli_common.sh"
smartstrip="$bin/smartstrip"
smart="$TAV_TESTDATA_DIR/tools/tav.smart"
table=$'"Factory1";"2024/01/05";12.5\n"Factory2";"2024/01/12";7\n'

run "$smart" "$smartstrip" -separator semicolon -quote
expect_status quoted 0
expect_file quoted out "$table"
expect_file quoted err ""

sed 's/$/\r/' "$smart" >"$work/tav-crlf.smart"
run "$work/tav-crlf.smart" "$smartstrip" -separator semicolon -quote
expect_status crlf 0
expect_file crlf out "$table"

run "$smart" "$smartstrip"
expect_status tabs 0
expect_file tabs out $'Factory1\t2024/01/05\t12.5\nFactory2\t2024/01/12\t7\n'

run "$TAV_TESTDATA_DIR/tools/short.smart" "$smartstrip" -separator semicolon
expect_status short 254
expect_file short out $'Factory1;2024/01/05;12.5\n'
expect_file short err $'smartstrip: line 4 - Not enough fields.\n\n'

run "$smart" "$smartstrip" -wexheader -separator semicolon
expect_status prolog 0
head -n 5 "$work/out" >"$work/prolog"
cp "$work/prolog" "$work/out"
expect_file prolog out $'%%BeginProlog\n%%FieldNames: <Location> <Date> <Flow>\n%%FieldTypes: string date real\n%%FileType: delimited\n%%FieldDelimiter: <;>\n'
run "$smart" "$smartstrip" -wexheader -separator semicolon
sed -n '6,9p' "$work/out" >"$work/rest"
if ! grep -q '^%%Creator: ' "$work/rest" ||
   ! grep -qE '^%%CreatationDate: [0-9]{4}(/[0-9]{2}){5}$' "$work/rest" ||
   ! grep -qxF "%%CreatedBy: $smartstrip" "$work/rest" ||
   ! grep -qx '%%EndProlog' "$work/rest"; then
    echo "FAIL prolog tail:"; cat "$work/rest"
    failures=$((failures + 1))
fi
if [[ "$(tail -n 2 "$work/out")" != $'Factory1;2024/01/05;12.5\nFactory2;2024/01/12;7' ]]; then
    echo "FAIL prolog data lines"; failures=$((failures + 1))
fi

run "$smart" "$smartstrip" -wexheader
expect_status prolog-tab 0
if ! grep -qx '%%FieldDelimiter: <tab>' "$work/out"; then
    echo "FAIL prolog-tab"; failures=$((failures + 1))
fi

run "$smart" "$smartstrip" -quote -x
expect_status unknown 255
expect_file unknown out ""
if [[ "$(head -n 2 "$work/err")" != 'smartstrip: unknown option "-x".' ]]; then
    echo "FAIL unknown option message"; head -n 3 "$work/err"; failures=$((failures + 1))
fi

run "$smart" "$smartstrip" -quote -separator
expect_status separator-last 255
expect_file separator-last out ""
if [[ "$(head -n 2 "$work/err")" != $'\nusage: smartstrip [-separator sep] [-quote] [-wexheader]' ]]; then
    echo "FAIL separator-last usage"; failures=$((failures + 1))
fi

# A table that cannot be written (a full disk) fails with its reason instead of reporting success.
if [[ -w /dev/full ]]; then
    "$smartstrip" -separator semicolon <"$smart" >/dev/full 2>"$work/err"
    status=$?
    expect_status full 253
    expect_file full err $'smartstrip: could not write the output: No space left on device\n'
fi

# A folder on standard input cannot be read: a failure with the reason, not an empty success.
"$smartstrip" -separator semicolon <"$work" >"$work/out" 2>"$work/err"
status=$?
expect_status folder 254
expect_file folder err $'smartstrip: could not read the input: Is a directory\n'

finish
