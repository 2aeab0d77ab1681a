#!/usr/bin/env bash
# Writing commands on a full disk and into missing folders: each says what failed with the system's
# reason, prints no success message, leaves neither a cut file nor a temporary file, and ends a
# "-xrnflow" batch with a failing status. Also: cplexdump right after a solve, temporary files of
# killed saves, damaged model files and unit factors that are no number.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1
unset SETTINGSHOME

# The model with alerts once solved, and the report model with its pattern.
cp "$TAV_TESTDATA_DIR/scenario/solve.sym" alerts.sym
echo 'addalertconfiguration <alertcategoryname> "Inventory" <toleranceabsolute> 10 <tolerancepercent> 0 <numberofperiods> 3 <useabsolute> True' >>alerts.sym
printf 'solve\nsymsave %s\n' "$work/solved.sym" | ui -model "$work/alerts.sym" >/dev/null 2>&1
[ -s solved.sym ] || fail "the alert model was not solved and saved"
R="$TAV_TESTDATA_DIR/reports"
# Console output larger than any stream buffer, so that the redirection file is written to.
big=$(printf 'echo %0300d\\n' $(seq 1 200))

# The full disk: a small tmpfs filled to the last byte where this test may mount one, else names
# linked to /dev/full (every write fails with "No space left on device").
full="$work/full"
mkdir -p "$full"
on_tmpfs=0
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=1m tmpfs "$full" 2>/dev/null; then
  on_tmpfs=1
  trap 'umount "$full" 2>/dev/null; remove_work' EXIT
  dd if=/dev/zero of="$full/filler" bs=4k >/dev/null 2>&1 || true
fi
# target NAME: a path on the full disk.
target() {
  [ "$on_tmpfs" = 1 ] || ln -sf /dev/full "$full/$1"
  echo "$full/$1"
}
# case: name | model | commands (%s: the target) | the failure text
while IFS='|' read -r name model commands failure; do
  t=$(target "$name")
  commands=${commands//BIG/$big}
  # shellcheck disable=SC2059
  ui_status "$(printf "$commands" "$t")\necho not-reached\n" -xrnflow ${model:+-model "$model"} >out 2>err
  [ "$rc" -eq 1 ] || fail "$name: status $rc on a full disk: $(cat err)"
  grep -q 'not-reached' out err && fail "$name: the batch went on after the failed write"
  grep -q -- "$failure" err || fail "$name: no failure message \"$failure\": $(cat err)"
  grep -q 'No space left on device' err || fail "$name: the reason is not named: $(cat err)"
  grep -qE 'Wrote file|Saved model' out err && fail "$name: success reported on a full disk: $(cat err)"
  if [ "$on_tmpfs" = 1 ]; then
    [ ! -e "$t" ] || fail "$name: a cut file was left: $(ls -l "$t")"
  else
    [ "$(readlink "$t")" = /dev/full ] || fail "$name: the link was replaced"
  fi
  leftover=$(find "$full" -name '*.tmp')
  [ -z "$leftover" ] || fail "$name: temporary files left: $leftover"
done <<EOF
m.sym|$TAV_TESTDATA_DIR/solver/sd.sym|symsave %s\n|could not be saved to
m.sym.gz|$TAV_TESTDATA_DIR/solver/sd.sym|symsave -gzip %s\n|could not be saved to
p.lp|$TAV_TESTDATA_DIR/solver/sd.sym|cplexdump %s\n|cplexdump: could not write
p.mps|$TAV_TESTDATA_DIR/solver/sd.sym|cplexdump %s mps\n|cplexdump: could not write
var.rpt|$TAV_TESTDATA_DIR/solver/sd.sym|cvreport %s -varInfo x redcost -consInfo dual\n|cvreport: could not write
lonely.txt|$TAV_TESTDATA_DIR/script/lonely.sym|showlonelynodes %s\n|showlonelynodes: could not write
profile.txt|$TAV_TESTDATA_DIR/script/profile.sym|modelprofile y %s\n|modelprofile: could not write
alerts.txt|$work/solved.sym|exportalerts %s\n|exportalerts: could not write
kpis.csv|$work/solved.sym|exportscenariokpis %s\n|exportscenariokpis: could not write
changes.txt|$TAV_TESTDATA_DIR/solver/sd.sym|updatemodeldata <outputfile> %s <type> Supply <name> S1 <newvalue> <max> 7\n|updatemodeldata: could not write
out.smart|$R/model.sym|loadsmartgraph $R/sup.smt\napplysmartgraphs %s\n|Could not write the solution file
out.csv|$R/model.sym|loadsmartgraph $R/sup.smt\nexportsmartgraph $R/sup.smt %s\n|exportsmartgraph: could not write
out.xml|$R/model.sym|loadsmartgraph $R/sup.smt\nexportsmartgraphxml $R/sup.smt %s\n|exportsmartgraphxml: could not write
redirect.txt||> %s\nBIG> stderr\n|redirectout(>): could not write
append.txt||>> %s\nBIG> stderr\n|redirectout(>>): could not write
ended.txt||> %s\nBIG|redirectout(>): could not write
EOF

# Writes that stop part way (a file size limit, as on a disk that fills up): the reason, a failing
# batch, and the former file left whole with no temporary file beside it. The console output goes
# through a pipe, which the limit does not cut.
limited() {
  python3 -c 'import os, resource, signal, sys
signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
resource.setrlimit(resource.RLIMIT_FSIZE, (64, resource.RLIM_INFINITY))
os.execvp(sys.argv[1], sys.argv[1:])' "$@"
}
mkdir former
while IFS='|' read -r name model commands failure; do
  t="$work/former/$name"
  printf 'the former file\n' >"$t"
  rc=0
  # shellcheck disable=SC2059
  printf "$commands\necho not-reached\n" "$t" | limited "$UI" -log "$work/former.log" -xrnflow -model "$model" 2>&1 |
    cat >out || rc=$?
  [ "$rc" -eq 1 ] || fail "$name: status $rc when cut: $(cat out)"
  grep -q 'not-reached' out && fail "$name: the batch went on after the failed write"
  grep -q -- "$failure.*File too large" out || fail "$name: no \"$failure\" with the reason: $(cat out)"
  [ "$(cat "$t")" = 'the former file' ] || fail "$name: the former file was not kept: $(head -c 200 "$t")"
  [ -z "$(find former -name '*.tmp')" ] || fail "$name: temporary files left: $(find former -name '*.tmp')"
done <<EOF
var.rpt|$TAV_TESTDATA_DIR/solver/sd.sym|cvreport %s -varInfo x redcost -consInfo dual|cvreport: could not write
out.csv|$R/model.sym|loadsmartgraph $R/sup.smt\nexportsmartgraph $R/sup.smt %s|exportsmartgraph: could not write
out.smart|$R/model.sym|loadsmartgraph $R/sup.smt\napplysmartgraphs %s|Could not write the solution file
m.sym|$TAV_TESTDATA_DIR/solver/sd.sym|symsave %s|could not be saved to
EOF

# The record file on a full disk, closed by "record", by "exit" and at the end of the input: the
# reason, a failing batch, and no partial record (the file was emptied when the recording began).
while IFS='|' read -r name commands; do
  t=$(target "$name")
  commands=${commands//BIG/$big}
  # shellcheck disable=SC2059
  ui_status "$(printf "$commands" "$t")" -xrnflow >out 2>err
  [ "$rc" -eq 1 ] || fail "record $name: status $rc on a full disk: $(cat err)"
  grep -q 'not-reached' out err && fail "record $name: the batch went on after the failed write"
  grep -q "record: could not write \"$t\": No space left on device" err || fail "record $name: $(cat err)"
  if [ "$on_tmpfs" = 1 ]; then
    [ ! -s "$t" ] || fail "record $name: a partial record was left: $(head -c 200 "$t")"
    rm -f "$t"
  else
    [ "$(readlink "$t")" = /dev/full ] || fail "record $name: the link was replaced"
  fi
done <<EOF
closed.rec|record %s\nBIG\nrecord\necho not-reached\n
exit.rec|record %s\nBIG\nexit\necho not-reached\n
end.rec|record %s\nBIG\n
EOF

# The language choice on a full disk: the reason and a failing batch; the link stays. A language file
# that cannot be created is skipped without a word, as before.
mkdir -p lang/i18n
printf 'French, fr\n' >lang/i18n/supported_languages.ini
ln -s /dev/full lang/i18n/languageSet.txt
QORBHOME="$work/lang" ui_status 'setlanguage French\necho not-reached\n' -xrnflow >out 2>err
[ "$rc" -eq 1 ] || fail "setlanguage: status $rc on a full disk: $(cat err)"
grep -q 'not-reached' out err && fail "setlanguage: the batch went on after the failed write"
grep -q "setlanguage: could not write \"$work/lang/i18n/languageSet.txt\": No space left on device" err ||
  fail "setlanguage: $(cat err)"
[ "$(readlink lang/i18n/languageSet.txt)" = /dev/full ] || fail "setlanguage: the link was replaced"
QORBHOME="$work/nolang" ui_status 'setlanguage English\necho reached\n' -xrnflow >out 2>err
[ "$rc" -eq 0 ] && grep -q reached err || fail "setlanguage without a language folder: $rc $(cat err)"

# The same commands into a folder that does not exist: the reason, and the batch stops.
while IFS='|' read -r model commands failure; do
  ui_status "$commands\necho not-reached\n" -xrnflow ${model:+-model "$model"} >out 2>err
  [ "$rc" -eq 1 ] || fail "$commands: status $rc: $(cat err)"
  grep -q 'not-reached' out err && fail "$commands: the batch went on"
  grep -q -- "$failure" err || fail "$commands: no \"$failure\": $(cat err)"
done <<EOF
$work/solved.sym|exportalerts /nonexistent/x.csv|exportalerts: could not write "/nonexistent/x.csv": No such file or directory
$R/model.sym|loadsmartgraph $work/nofile.smt|loadsmartgraph: could not open "$work/nofile.smt": No such file or directory
$R/model.sym|applysmartgraphs $work/nofile.smart|applysmartgraphs: no report is loaded
$R/model.sym|loadsmartgraph $R/sup.smt\napplysmartgraphs /nonexistent/x.smart|"/nonexistent/x.smart": No such file or directory
$R/model.sym|loadsmartgraph $R/sup.smt\nexportsmartgraph $R/sup.smt /nonexistent/x.csv|exportsmartgraph: could not write "/nonexistent/x.csv": No such file or directory
$R/model.sym|loadsmartgraph $R/sup.smt\nexportsmartgraphxml $R/sup.smt /nonexistent/x.xml|Invalid output file path "/nonexistent/x.xml"
$TAV_TESTDATA_DIR/solver/sd.sym|cvreport /nonexistent/v.rpt -varInfo x|Cannot open file "/nonexistent/v.rpt".
$TAV_TESTDATA_DIR/solver/sd.sym|cplexdump /nonexistent/p.lp|cplexdump: could not write "/nonexistent/p.lp": No such file or directory
|cplexdump $work/nothing.lp|cplexdump: no problem is generated
$TAV_TESTDATA_DIR/script/lonely.sym|showlonelynodes /nonexistent/l.txt|No such file or directory
$TAV_TESTDATA_DIR/script/profile.sym|modelprofile y /nonexistent/p.txt|modelprofile: could not write
|> /nonexistent/r.txt|redirectout(>): could not open "/nonexistent/r.txt": No such file or directory
$TAV_TESTDATA_DIR/solver/sd.sym|symsave /nonexistent/m.sym|Could not save as "/nonexistent/m.sym": No such file or directory
$TAV_TESTDATA_DIR/solver/sd.sym|symsave ""|Could not save as "": No such file or directory
$TAV_TESTDATA_DIR/solver/sd.sym|symsave -gzip ""|Could not save as "": No such file or directory
$TAV_TESTDATA_DIR/solver/sd.sym|cplexdump ""|cplexdump: could not write "": No such file or directory
EOF
[ ! -e nothing.lp ] || fail "cplexdump wrote a file without a problem"
# An empty name makes no hidden file of the extension alone.
for f in .sym .sym.gz .lp; do [ ! -e "$f" ] || fail "an empty name wrote $f"; done
# Without -xrnflow the console goes on after the message.
ui_status "exportalerts /nonexistent/x.csv\necho reached\n" -model "$work/solved.sym" >out 2>err
[ "$rc" -eq 0 ] && grep -q reached err || fail "without -xrnflow the console stops: $rc $(cat err)"

# The same commands where they can write: whole files, no temporary files, the console output
# redirected appears when the redirection ends.
mkdir ok
printf '> %s\necho first\n>> %s\necho second\n> stderr\nloadsmartgraph %s\napplysmartgraphs %s\n' \
    "$work/ok/r.txt" "$work/ok/r.txt" "$R/sup.smt" "$work/ok/o.smart" | ui -xrnflow -model "$R/model.sym" >/dev/null 2>err \
    || fail "writes where they can: $(cat err)"
[ "$(grep -c -e '^first$' -e '^second$' ok/r.txt)" = 2 ] || fail "redirected output: $(cat ok/r.txt)"
diff <(grep -v '^#' ok/o.smart) <(grep -v '^#' "$R/sup_expected.smart") >/dev/null 2>&1 || [ -s ok/o.smart ] || fail "no solution file"
printf 'exportalerts %s\n' "$work/ok/a.txt" | ui -xrnflow -model "$work/solved.sym" >/dev/null 2>&1 || fail "exportalerts failed"
[ -s ok/a.txt ] || fail "no alerts were written"
[ -z "$(find ok -name '*.tmp')" ] || fail "temporary files left: $(find ok -name '*.tmp')"

# cplexdump right after a solve writes the model's problem, not the solver's one-row placeholder.
printf 'generate\ncplexdump %s\nsolve\ncplexdump %s\n' "$work/ok/before.lp" "$work/ok/after.lp" |
    ui -model "$TAV_TESTDATA_DIR/solver/sd.sym" >/dev/null 2>err
grep -q 'Wrote file ".*after.lp" (rows=4 columns=5)' err || fail "cplexdump after solve: $(grep Wrote err)"
diff ok/before.lp ok/after.lp >&2 || fail "the problem after the solve differs"

# Temporary files of saves killed part way: the next save of the target and the start-up remove
# those of processes that no longer run; a running process's file and other names stay.
sh -c 'exit 0' & dead=$!
wait "$dead"
sleep 60 & live=$!
trap 'kill $live 2>/dev/null; [ "$on_tmpfs" = 1 ] && umount "$full" 2>/dev/null; remove_work' EXIT
mkdir stale
cp "$TAV_TESTDATA_DIR/solver/sd.sym" stale/m.sym
for f in ".m.sym.$dead.0.tmp" ".m.sym.$dead.7.tmp" ".m.sym.$live.0.tmp" ".other.sym.$dead.0.tmp" \
         ".notes.txt.$dead.0.tmp" ".m.sym.x$dead.0.tmp" ".keep.sym.gz.$live.1.tmp"; do
  head -c 1000 /dev/zero >"stale/$f"
done
printf 'symsave %s\n' "$work/stale/m.sym" | ui >/dev/null 2>&1
remaining() { (cd stale && ls -A | sort | tr '\n' ' '); }
[ "$(remaining)" = "$(printf '%s\n' ".keep.sym.gz.$live.1.tmp" ".m.sym.$live.0.tmp" ".m.sym.x$dead.0.tmp" \
    ".notes.txt.$dead.0.tmp" ".other.sym.$dead.0.tmp" m.sym | sort | tr '\n' ' ')" ] || fail "after the save: $(remaining)"
ui -model "$work/stale/m.sym" </dev/null >/dev/null 2>&1
[ "$(remaining)" = "$(printf '%s\n' ".keep.sym.gz.$live.1.tmp" ".m.sym.$live.0.tmp" ".m.sym.x$dead.0.tmp" \
    ".notes.txt.$dead.0.tmp" m.sym | sort | tr '\n' ' ')" ] || fail "after the start-up: $(remaining)"
# A save killed part way leaves its temporary file; the next save removes it.
python3 - "$work/stale/big.sym" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write('addperiod <name> "P1"\naddcommodity <name> "Steel"\n')
    for i in range(30000):
        f.write('addnode <type> "Supply" <name> "S%d" <max> %d\n' % (i, i))
PY
printf 'symsave %s\n' "$work/stale/big_out.sym" | "$UI" -log "$work/kill.log" -model "$work/stale/big.sym" >/dev/null 2>&1 &
killed=$!
for _ in $(seq 1 600); do
  [ -n "$(find stale -name ".big_out.sym.*.tmp")" ] && break
  kill -0 "$killed" 2>/dev/null || break
  sleep 0.05
done
kill -9 "$killed" 2>/dev/null || true
wait "$killed" 2>/dev/null || true
if [ -n "$(find stale -name ".big_out.sym.*.tmp")" ]; then
  printf 'symsave %s\n' "$work/stale/big_out.sym" | ui -model "$work/stale/m.sym" >/dev/null 2>&1
  [ -z "$(find stale -name ".big_out.sym.*.tmp")" ] || fail "the killed save's temporary file stayed"
  [ -s stale/big_out.sym ] || fail "the save after the killed one failed"
fi

# Damaged model files are refused as a cut file is: the batch stops.
head -c 4096 /dev/zero >zeros.sym
head -c 12 /dev/zero >few_zeros.sym
head -c 5000 /dev/zero | gzip >zeros.sym.gz
: >empty.sym
printf '# a comment and nothing else\n\n' >comments.sym
printf 'addperiod <name> "P1"\naddcommodity <name> Steel\0\n' >nul_word.sym
printf 'addperiod <name> "P1"\naddcommodity <name> "Steel"\n\0\0\0\0' >nul_end.sym
printf 'addperiod <name> "P1"\naddcommodity <name> "Steel"\n' >fine.sym
# case: file | status | the load's message
while IFS='|' read -r file want message; do
  ui_status 'echo not-reached\n' -xrnflow -model "$work/$file" >out 2>err
  [ "$rc" -eq "$want" ] || fail "$file: status $rc, expected $want"
  if [ -n "$message" ]; then
    grep -q 'not-reached' err && fail "$file: the batch went on"
    grep -q -- "$message" t.log || fail "$file: no \"$message\": $(grep ' - ' t.log | tail -3)"
  fi
done <<EOF
zeros.sym|1|line 1 - error: The file holds NUL bytes outside a quoted word; it is damaged.
few_zeros.sym|1|line 1 - error: The file holds NUL bytes outside a quoted word; it is damaged.
zeros.sym.gz|1|line 1 - error: The file holds NUL bytes outside a quoted word; it is damaged.
nul_word.sym|1|line 2 - error: The file holds NUL bytes outside a quoted word; it is damaged.
nul_end.sym|1|line 3 - error: The file holds NUL bytes outside a quoted word; it is damaged.
empty.sym|1|error: The file holds no command; it is damaged or empty.
comments.sym|1|error: The file holds no command; it is damaged or empty.
fine.sym|0|
EOF

# A unit factor that is no number is refused with the expression message and changes nothing.
cat >factors.sym <<'EOF'
addUom "Each"
addUom "Box"
addUom "Crate"
addcommodity <name> "Chair" <planningUom> "Each"
addUomToCommodity <commodityName> "Chair" <uom> "Box" <uomFactor> 12 <planningFactor> 1
addUomToCommodity <commodityName> "Chair" <uom> "Box" <uomFactor> nan <planningFactor> 1
addUomToCommodity <commodityName> "Chair" <uom> "Crate" <uomFactor> 6 <planningFactor> nan
EOF
printf 'symsave %s\n' "$work/factors_out.sym" | ui -model "$work/factors.sym" >/dev/null 2>&1
[ "$(grep -c 'warning: Expression evaluation error in: nan is ignored.' t.log)" -ge 2 ] || fail "nan not refused: $(grep ' - ' t.log)"
grep -q '<uom> "Box" <uomFactor> 12 <planningFactor> 1' factors_out.sym || fail "Box factor: $(grep addUomTo factors_out.sym)"
grep -q '"Crate"' factors_out.sym && grep -q 'addUomToCommodity.*"Crate"' factors_out.sym && fail "the Crate factor was kept"
printf 'symsave %s\n' "$work/factors_again.sym" | ui -model "$work/factors_out.sym" >/dev/null 2>&1
grep -q '<uom> "Box" <uomFactor> 12 <planningFactor> 1' factors_again.sym || fail "Box factor after reload"
echo "write_failures: ok"
