#!/usr/bin/env bash
# symmatch from the shell: arc fields, the table frame, CRLF input, a bad criterion, usage status.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/cli_common.sh"
symmatch="$bin/symmatch"
model="$TAV_TESTDATA_DIR/tools/model.sym"
arcs=$'"A" "B" 5\n"Plant" "B" 105\n"Plant2" "B" 21.53\n'

run "$model" "$symmatch" -match command=addarc -print from to flow
expect_status arcs 0
expect_file arcs out "$arcs"
expect_file arcs err ""

sed 's/$/\r/' "$model" >"$work/model-crlf.sym"
run "$work/model-crlf.sym" "$symmatch" -match command=addarc -print from to flow
expect_status crlf 0
expect_file crlf out "$arcs"

run "$model" "$symmatch" -table addarc -match command=addarc -print commodity from to flow
expect_status table 0
expect_file table out "\$begintable 'addarc' <commodity> <from> <to> <flow> "$'\n''"Widget" "A" "B" 5
"Widget" "Plant" "B" 105
"Widget" "Plant2" "B" 21.53
$endtable
'

# The reader's own byte order mark file: the mark before the first line is skipped, the one
# before the second makes an unknown command there, which is no command to select.
run "$TAV_TESTDATA_DIR/symfile/bom.sym" "$symmatch" -match command=addperiod -print name
expect_status bom 0
expect_file bom out $'Jan\n'

run "$model" "$symmatch" -match command=addphase -print name -quoteall
expect_status periods 0
expect_file periods out $'"P1"\n'

run "$model" "$symmatch" -match command=addnodetoset -print @1 @2 @3 -separator tab
expect_status positional 0
expect_file positional out $'"Set1"\t"A"\tunknown\n"Set1"\t"B"\t"id-B"\n'

run "$model" "$symmatch" -match name -print from
expect_status badmatch 254
expect_file badmatch out ""
expect_file badmatch err $'symmatch: error - bad match on "name"\n'

run "$model" "$symmatch" -match 'name=[A' -print from
expect_status badregex 255
expect_file badregex err $'symmatch: bad match expression "[A"\n'

for args in "-match" "-match command=addarc -print from -table" "-match command=addarc -print from -separator" \
            "from -match command=addarc -print to"; do
    # shellcheck disable=SC2086
    run "$model" "$symmatch" $args
    expect_status "usage ($args)" 255
    expect_file "usage ($args) out" out ""
    if [[ "$(head -c 34 "$work/err")" != $'\nusage: symmatch [options]\n\n\twhere' ]]; then
        echo "FAIL usage ($args): no usage text"
        failures=$((failures + 1))
    fi
done

# Lines that cannot be written (a full disk) fail with the reason instead of reporting success.
if [[ -w /dev/full ]]; then
    "$symmatch" -match command=addarc -print from to -table T <"$model" >/dev/full 2>"$work/err"
    status=$?
    expect_status full 253
    expect_file full err $'symmatch: could not write the output: No space left on device\n'
fi

# A folder on standard input cannot be read: a failure with the reason, not an empty success.
"$symmatch" -match command=addarc -print from to -table T <"$work" >"$work/out" 2>"$work/err"
status=$?
expect_status folder 252
expect_file folder err $'symmatch: could not read the input: Is a directory\n'

finish
