#!/usr/bin/env bash
# End-to-end runs of trimopt: the parameter file and its messages, the log, the import-file
# check, the input readers' warnings, fatal errors, and complete runs with their totals, seed,
# coverage messages and a reproducible import file.
set -u
bin=$TAV_BUILD_DIR/bin/trimopt
data=$TAV_TESTDATA_DIR/trimopt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_line() {   # expect_line <file> <exact line> <what>
  grep -qxF -- "$2" "$1" || { fail "$3: missing line '$2'"; sed 's/^/    | /' "$1"; }
}

params() {   # params <file> <log> <output> [extra lines...]
  local file=$1 log=$2 output=$3; shift 3
  {
    echo "# test run"
    echo "machine file=$data/machines.data"
    echo "order file=$data/orders.data"
    echo "freight rate file=$data/freightRates.data"
    echo "log file=$log"
    echo "output=$output"
    for l in "$@"; do echo "$l"; done
  } > "$file"
}

# 1. No parameter file: message on standard output, exit status 1, no log.
mkdir -p "$work/none" && cd "$work/none"
env -u ZEL_ETO_PARAM "$bin" > out 2> err; rc=$?
[ $rc -eq 1 ] || fail "no parameter file: exit status $rc"
[ "$(cat out)" = "Could not open parameter file." ] || fail "no parameter file: output '$(cat out)'"
[ ! -e data ] || fail "no parameter file: something was created"

# 2. ZEL_ETO_PARAM names the file: corrections, readers' warnings, the log, a complete run.
mkdir -p "$work/run" && cd "$work/run"
echo "previous import file" > TO.imp
params "$work/p1" "$work/run/trimopt.log" "$work/run/TO.imp" \
  "maximum widths in pattern=3" "solver=barrier" "time limit=30"
ZEL_ETO_PARAM="$work/p1" "$bin" > out 2> err; rc=$?
[ $rc -eq 0 ] || fail "run: exit status $rc"
expect_line out "Maximum widths in pattern cannot be less than 5." run
expect_line out "Solver barrier invalid, using Dual by default." run
expect_line out "Width must be > 0.0." run
expect_line out "Warning: Order number 2 is bad." run
expect_line out "Warning: No machine can process order number 3. Check grade and demand width." run
# The last line has no line break and is still read (line 5 is empty and counted).
expect_line out "Warning: No machine can process order number 6. Check grade and demand width." run
expect_line out "Duplicate Freight Rate: Customer: ACME Mill: Mill1 Mode: Truck Rate: 12.5 Delay: 2" run
log=$work/run/trimopt.log
[ -f "$log" ] || fail "run: no log"
head -1 "$log" | grep -qE '^\*\*\*\* Start TrimOpt\. [0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \*\*\*\*$' ||
  fail "run: start line '$(head -1 "$log")'"
expect_line "$log" "Parameters:" log
expect_line "$log" "Max Widths In Pattern: 5" log
expect_line "$log" "Solver               : Dual" log
expect_line "$log" "Time Limit           : 30" log
expect_line "$log" "Output File          : $work/run/TO.imp" log
expect_line "$log" "Warning: Order number 2 is bad." log
expect_line "$log" "Warning: No machine can process order number 3. Check grade and demand width." log
grep -q "Duplicate Freight Rate" "$log" && fail "log: duplicate freight rates go to standard output only"
grep -q "Could not set" err && fail "run: machine field messages for complete lines"
[ "$(tail -1 TO.imp)" = "# End of Trim Opt. import file." ] || fail "run: import file not replaced by a complete one"
grep -q "previous import file" TO.imp && fail "run: old import file content left"
grep -qE '^Seed                 : [0-9]+$' "$log" || fail "run: no clock seed line"
seed=$(sed -n 's/^Seed                 : //p' "$log" | head -1)
[ "$seed" -ge 0 ] && [ "$seed" -le 9999 ] || fail "run: clock seed $seed out of 0..9999"
expect_line "$log" "Total demand in inches           : 245.0000" "run totals"
grep -qE '^\*\*\*\* End TrimOpt\. [0-9/]{10} [0-9:]{8} \*\*\*\*$' "$log" || fail "run: no end line"
[ -z "$(tail -1 "$log")" ] || fail "run: the end line is not followed by an empty line"

# 3. A second run appends to the log.
ZEL_ETO_PARAM="$work/p1" "$bin" > /dev/null 2>&1
[ "$(grep -c '^\*\*\*\* Start TrimOpt' "$log")" -eq 2 ] || fail "second run: log not appended"

# 4. The default parameter path is data/Parameters.data under the working directory.
mkdir -p "$work/default/data" && cd "$work/default"
params data/Parameters.data "data/trimopt.log" "data/TO.imp" "new patterns per iteration=5"
env -u ZEL_ETO_PARAM "$bin" > out 2> err
expect_line out "New patterns per iteration cannot be less than 10." default
[ -f data/trimopt.log ] || fail "default: no log under data/"

# 5. An import file in a missing directory: after the parameter block, before any input.
cd "$work"
params "$work/p2" "$work/l2.log" "$work/missing/dir/TO.imp"
ZEL_ETO_PARAM="$work/p2" "$bin" > out 2> err; rc=$?
[ $rc -eq 1 ] || fail "import file: exit status $rc"
expect_line err "Could not open import file: $work/missing/dir/TO.imp" "import file"
expect_line "$work/l2.log" "Log File             : $work/l2.log" "import file log"
grep -q "Warning" "$work/l2.log" out && fail "import file: inputs were read"

# 6. A log that cannot be opened.
params "$work/p3" "$work/missing/trimopt.log" "$work/TO3.imp"
ZEL_ETO_PARAM="$work/p3" "$bin" > out 2> err; rc=$?
[ $rc -eq 1 ] || fail "log: exit status $rc"
expect_line err "Could not open log file: $work/missing/trimopt.log" log

# 7. A missing machines file ends the run before the orders are read.
params "$work/p4" "$work/l4.log" "$work/TO4.imp" "machine file=$work/none.data"
ZEL_ETO_PARAM="$work/p4" "$bin" > out 2> err; rc=$?
[ $rc -eq 1 ] || fail "machines: exit status $rc"
expect_line out "Error: Could not open machine data file." machines
expect_line "$work/l4.log" "Error: Could not open machine data file." "machines log"
grep -q "Order number" out && fail "machines: orders were read"

# 8. Missing orders and freight-rate files.
params "$work/p5" "$work/l5.log" "$work/TO5.imp" "order file=$work/none.data"
ZEL_ETO_PARAM="$work/p5" "$bin" > out 2> err; rc=$?
[ $rc -eq 1 ] || fail "orders: exit status $rc"
expect_line out "Error: Could not open orders file." orders
expect_line "$work/l5.log" "Error: Could not open orders file." "orders log"
params "$work/p6" "$work/l6.log" "$work/TO6.imp" "freight rate file=$work/none.data"
ZEL_ETO_PARAM="$work/p6" "$bin" > out 2> err; rc=$?
[ $rc -eq 1 ] || fail "freight rates: exit status $rc"
expect_line out "Error: Could not open freight rate file." "freight rates"
expect_line "$work/l6.log" "Error: Could not open freight rate file." "freight rates log"
expect_line out "Warning: Order number 2 is bad." "freight rates: orders read first"

# 8b. A directory where a file is named is a file that cannot be opened, not an empty one.
mkdir -p "$work/adir"
for key in "machine file" "order file" "freight rate file"; do
  params "$work/pd" "$work/ld.log" "$work/TOd.imp" "$key=$work/adir"
  ZEL_ETO_PARAM="$work/pd" "$bin" > out 2> err; rc=$?
  [ $rc -eq 1 ] || fail "$key as a directory: exit status $rc"
  grep -qx "Error: Could not open .*file\." out || fail "$key as a directory: output '$(cat out)'"
  [ ! -e "$work/TOd.imp" ] || fail "$key as a directory: an import file was written"
done
ZEL_ETO_PARAM="$work/adir" "$bin" > out 2> err; rc=$?
[ $rc -eq 1 ] || fail "parameter file as a directory: exit status $rc"
[ "$(cat out)" = "Could not open parameter file." ] || fail "parameter file as a directory: output '$(cat out)'"

# 8c'. A file that opens but cannot be read (a disk error; the memory file of the process itself
#      reads so at its start): the run ends with the reason instead of going on as if the file
#      ended there, and no import file is written.
if head -c 1 /proc/self/mem 2>&1 >/dev/null | grep -q 'Input/output error'; then
  for case in "machine file|machine data file" "order file|orders file" "freight rate file|freight rate file"; do
    key=${case%%|*} what=${case#*|}
    rm -f "$work/TOr.imp" "$work/lr.log"
    params "$work/pr" "$work/lr.log" "$work/TOr.imp" "$key=/proc/self/mem"
    ZEL_ETO_PARAM="$work/pr" "$bin" > out 2> err; rc=$?
    [ $rc -eq 1 ] || fail "$key unreadable: exit status $rc"
    expect_line out "Error: Could not read $what: Input/output error" "$key unreadable"
    expect_line "$work/lr.log" "Error: Could not read $what: Input/output error" "$key unreadable log"
    [ ! -e "$work/TOr.imp" ] || fail "$key unreadable: an import file was written"
  done
  ZEL_ETO_PARAM=/proc/self/mem "$bin" > out 2> err; rc=$?
  [ $rc -eq 1 ] || fail "parameter file unreadable: exit status $rc"
  [ "$(cat out)" = "Could not read parameter file: Input/output error" ] ||
    fail "parameter file unreadable: output '$(cat out)'"
else
  echo "no file that fails its reads: unreadable-file cases skipped"
fi

# 8c. A deckle the solver would abort on is refused with its line; the run goes on without it.
mkdir -p "$work/wide" && cd "$work/wide"
printf 'Mill1,PM1,G1,1e30,500,2.5,1\nMill1,PM2,G1,100,500,2.5,1\n' > machines.data
printf 'P1,G1,30,10,ACME\n' > orders.data
printf 'ACME,Mill1,Truck,12.5,2\n' > rates.data
params "$work/pw" "$work/wide/trimopt.log" "$work/wide/TO.imp" "machine file=$work/wide/machines.data" \
  "order file=$work/wide/orders.data" "freight rate file=$work/wide/rates.data"
ZEL_ETO_PARAM="$work/pw" "$bin" > out 2> err; rc=$?
[ $rc -eq 0 ] || fail "wide deckle: exit status $rc ($(head -c 300 err))"
expect_line out "Warning: Machine line 1 has a number that is infinite, not a number or of 1e20 or more." "wide deckle"
grep -q "PM1" TO.imp && fail "wide deckle: the refused machine reached the import file"
[ "$(tail -1 TO.imp)" = "# End of Trim Opt. import file." ] || fail "wide deckle: incomplete import file"
cd "$work"

# 8d. A negative deckle is refused with its line; the run goes on with the other machine.
mkdir -p "$work/negative" && cd "$work/negative"
printf 'Mill1,PM1,G1,-50,500,2.5,1\nMill1,PM2,G1,100,500,2.5,1\n' > machines.data
printf 'P1,G1,30,10,ACME\n' > orders.data
printf 'ACME,Mill1,Truck,12.5,2\n' > rates.data
params "$work/pn" "$work/negative/trimopt.log" "$work/negative/TO.imp" "machine file=$work/negative/machines.data" \
  "order file=$work/negative/orders.data" "freight rate file=$work/negative/rates.data"
ZEL_ETO_PARAM="$work/pn" "$bin" > out 2> err; rc=$?
[ $rc -eq 0 ] || fail "negative deckle: exit status $rc ($(head -c 300 out))"
expect_line out "Warning: Machine line 1 has a width below 0." "negative deckle"
expect_line trimopt.log "Warning: Machine line 1 has a width below 0." "negative deckle log"
grep -q "PM1" TO.imp && fail "negative deckle: the refused machine reached the import file"
grep -q "PM2" TO.imp || fail "negative deckle: the kept machine is missing from the import file"
[ "$(tail -1 TO.imp)" = "# End of Trim Opt. import file." ] || fail "negative deckle: incomplete import file"
cd "$work"

# 9. One grade, two widths on a deckle of 100, no generation beyond the single-width patterns:
#    two patterns; with occur min 2 each width is reported short on standard output and in the log.
mkdir -p "$work/small" && cd "$work/small"
printf 'Mill1,PM1,G1,100,500,2.5,1\n' > machines.data
printf 'P1,G1,30,10,ACME\nP1,G1,20,5,ACME\n' > orders.data
printf 'ACME,Mill1,Truck,12.5,2\n' > rates.data
small_params() {   # small_params <file> [extra lines...]
  local file=$1; shift
  {
    echo "machine file=$work/small/machines.data"
    echo "order file=$work/small/orders.data"
    echo "freight rate file=$work/small/rates.data"
    echo "log file=$work/small/trimopt.log"
    echo "output=$work/small/TO.imp"
    for l in "$@"; do echo "$l"; done
  } > "$file"
}
small_params "$work/p9" "time limit=0" "occur min=2" "rand num gen seed=42"
ZEL_ETO_PARAM="$work/p9" "$bin" > out 2> err; rc=$?
[ $rc -eq 0 ] || fail "small: exit status $rc"
expect_line trimopt.log "Total number of patterns in model: 2" small
expect_line trimopt.log "Seed                 : 42" small
expect_line out "Deckle Width: 100.000, Demand Width: 30.000 is in 1 patterns." small
expect_line trimopt.log "Deckle Width: 100.000, Demand Width: 30.000 is in 1 patterns." small
expect_line out "Deckle Width: 100.000, Demand Width: 20.000 is in 1 patterns." small
grep -q "^Seed" out && fail "small: the seed goes to the log only"
[ "$(grep -c '_Pattern_' TO.imp)" -gt 0 ] || fail "small: no pattern nodes"

# 10. The same input and seed give the same import file, byte for byte, with generation on.
printf 'Mill1,PM1,G1,100,500,2.5,1\nMill1,PM2,G1,80,400,2,1\n' > machines.data
printf 'P1,G1,45,97,ACME\nP1,G1,36,610,BETA\nP1,G1,31,395,ACME\nP2,G1,14,211,BETA\nP2,G1,22.5,40,ACME\n' > orders.data
printf 'ACME,Mill1,Truck,12.5,2\nBETA,Mill1,Rail,10,1\n' > rates.data
small_params "$work/p10" "rand num gen seed=7"
ZEL_ETO_PARAM="$work/p10" "$bin" > out1 2>&1 && cp TO.imp first.imp
ZEL_ETO_PARAM="$work/p10" "$bin" > out2 2>&1
cmp -s first.imp TO.imp || fail "repeat: import files differ"
[ "$(tail -1 TO.imp)" = "# End of Trim Opt. import file." ] || fail "repeat: incomplete import file"

# 11. An import file that cannot be written whole (a full disk, where a small one can be mounted):
#     status 1 with the message, and the previous file stays as it was.
full="$work/full"
mkdir -p "$full"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=8k tmpfs "$full" 2>/dev/null; then
  trap 'umount "$full" 2>/dev/null; rm -rf "$work"' EXIT
  echo "previous import file" > "$full/TO.imp"
  params "$work/p11" "$work/run/trimopt.log" "$full/TO.imp" "rand num gen seed=42"
  ZEL_ETO_PARAM="$work/p11" "$bin" > out 2> err; rc=$?
  [ $rc -eq 1 ] || fail "full disk: exit status $rc"
  expect_line out "Error: Could not write import file: $full/TO.imp: No space left on device" "full disk"
  [ "$(cat "$full/TO.imp")" = "previous import file" ] || fail "full disk: the previous file was replaced"
  [ "$(ls "$full")" = TO.imp ] || fail "full disk: files left beside it: $(ls "$full")"
  umount "$full"
else
  echo "no tmpfs to fill: full-disk case skipped"
fi

# 11b. An import file on a device that takes no bytes: status 1 with the reason, on standard output
#      and in the log.
if [ -w /dev/full ]; then
  mkdir -p "$work/fullimp" && cd "$work/fullimp"
  params "$work/p11b" "$work/fullimp/trimopt.log" /dev/full "rand num gen seed=42"
  ZEL_ETO_PARAM="$work/p11b" "$bin" > out 2> err; rc=$?
  [ $rc -eq 1 ] || fail "import file on /dev/full: exit status $rc"
  expect_line out "Error: Could not write import file: /dev/full: No space left on device" "import file on /dev/full"
  expect_line trimopt.log "Error: Could not write import file: /dev/full: No space left on device" "import file on /dev/full"
fi

# 12. A log that does not take its lines (a full disk): the run still writes its import file whole,
#     then ends with status 1 and the reason on standard error.
if [ -w /dev/full ]; then
  mkdir -p "$work/fulllog" && cd "$work/fulllog"
  ln -s /dev/full trimopt.log
  params "$work/p12" "$work/fulllog/trimopt.log" "$work/fulllog/TO.imp" "rand num gen seed=42"
  ZEL_ETO_PARAM="$work/p12" "$bin" > out 2> err; rc=$?
  [ $rc -eq 1 ] || fail "full log: exit status $rc"
  expect_line err "Could not write log file: $work/fulllog/trimopt.log: No space left on device" "full log"
  [ "$(tail -1 TO.imp)" = "# End of Trim Opt. import file." ] || fail "full log: import file not written whole"
  [ -L trimopt.log ] || fail "full log: the link was replaced"
fi

# 13. An import file that is a pipe (as /dev/null is a device) is written into, not replaced by a
#     regular file.
mkdir -p "$work/pipe" && cd "$work/pipe"
mkfifo TO.imp
timeout 120 cat TO.imp > got & reader=$!
params "$work/p13" "$work/pipe/trimopt.log" "$work/pipe/TO.imp" "rand num gen seed=42"
ZEL_ETO_PARAM="$work/p13" timeout 120 "$bin" > out 2> err; rc=$?
[ $rc -eq 0 ] || fail "pipe: exit status $rc: $(cat err)"
[ -p TO.imp ] || fail "pipe: the pipe was replaced"
# The writer has closed its end: the reader drains the pipe and ends by itself (stopping it could
# cut what it has still to write).
[ $rc -eq 0 ] || kill "$reader" 2>/dev/null
wait "$reader" 2>/dev/null
[ "$(tail -1 got)" = "# End of Trim Opt. import file." ] || fail "pipe: the reader did not get the import file"

[ $failures -eq 0 ] && echo "trimopt_cli: all checks passed"
exit $((failures > 0))
