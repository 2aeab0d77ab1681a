#!/usr/bin/env bash
# The solver report commands from tav_ui's console: their rows in the help listing, the algorithm
# choice, solution quality before a solve, the sensitivity report's usage, the refused ".sav" dump,
# problem statistics, and "memtest" ending the process at its ceiling.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"

printf 'help\n' | ui >out 2>/dev/null
for row in 'cplexdump +  1,  2,	filename \[lp/mps\]' 'cvreport +  2, 10,	For help type: cvreport - \?' \
           'problemstats +  0,  0,	no_args' 'setsolveralgorithm +  1,  1,	algorithm' 'solverlog +  1,  1,	y/n' \
           'memtest +  0,  0,	no_args' 'solvereport +  0,  0,	no_args' 'detailedreport +  0,  0,	no_args' \
           'solutionquality +  0,  0,	no_args'; do
  grep -Eq "^   $row\$" out || fail "help row: $row"
done

printf 'setsolveralgorithm foo\nsolutionquality\n' | ui >out 2>err
clean err >c
grep -qx 'Unknown solver algorithm "foo" specified.' c || fail "unknown algorithm: $(cat c)"
[ "$(grep -A6 -x 'Valid algorithms are:' c | tail -n6 | tr '\n' ' ')" = \
  'primalSolve dualSolve networkPrimalSolve networkDualSolve barrierSolve mipSolve ' ] || fail "names: $(cat c)"
grep -qx 'No solution exists. Solve the model before using this command' c || fail "quality: $(cat c)"

# A wrong word prints the full usage to the console and no report.
printf 'cvreport - bogus\n' | ui >out 2>err
clean err >c
grep -q '^CVReport: usage:$' c || fail "cvreport usage: $(cat c)"
grep -qx 'cvreport outFileName -varInfo \[varFields...\] -consInfo \[consFields...\]' c || fail "usage line 2"
[ -s out ] && grep -q ':v[0-9]' out && fail "a report was written"

# The report of a solved model: values, reduced costs and basis codes of its columns (the demand's
# amount sits at its maximum of 5 and earns 30 - 2 - 3 per unit).
cat >tiny.sym <<'SYM'
addperiod <name> "P1"
addcommodity <name> "C"
addnode <type> "Supply" <name> "S" <x> 10 <y> 10 <max> 10 <cost> 2
addnode <type> "Demand" <name> "D" <x> 100 <y> 10 <max> 5 <cost> -30
addattach <node> "S" <commodity> "C" <in> False
addattach <node> "D" <commodity> "C" <in> True
addarc <commodity> "C" <from> "S" <to> "D" <cost> 3
SYM
printf 'cvreport cv.txt -varInfo x redcost basis\n' | ui -model tiny.sym >out 2>err
grep -Eqx 'Node:D:P1:Amount:v[0-9]+	5\.000000	-25\.000000	2' cv.txt || fail "cvreport values: $(cat cv.txt)"
grep -Eqx 'Arc:S:D:C:P1:Flow:v[0-9]+	5\.000000	0\.000000	1' cv.txt || fail "cvreport arc: $(cat cv.txt)"
# The duals are the solve's whatever else the report asks for: cost ranging beside them changes none
# (the example's blast furnace rows are scaled by the solver). Its ore mine's balance is worth the
# ore's cost of 30.
printf 'cvreport dual.txt -consInfo dual\ncvreport both.txt -varInfo lowersa uppersa -consInfo dual rhssalower\n' |
  ui -model "$TAV_TESTDATA_DIR/example.sym" >out 2>err
grep -qx 'Node:Ore Mine:Week 1:Conserve:c[0-9]*	30.000000' dual.txt || fail "example duals: $(cat dual.txt)"
[ "$(wc -l <dual.txt)" -gt 10 ] || fail "example rows: $(cat dual.txt)"
grep -v ':v[0-9]*	' both.txt | cut -f1,2 >both.rows
cmp -s dual.txt both.rows || fail "duals beside ranging: $(diff dual.txt both.rows | head)"
# A solve that fails (unbounded: a price on flows without limit) gives no report: a former one stays
# as it was, the console says why, and a -xrnflow batch ends there.
sed -e 's/<max> 10 <cost> 2/<max> +infinity <cost> 2/' -e 's/<max> 5 <cost> -30/<max> +infinity <cost> -30/' tiny.sym >unbounded.sym
cp cv.txt cv.before
ui_status 'cvreport cv.txt -varInfo x\necho not-reached\n' -xrnflow -model unbounded.sym >out 2>err
[ "$rc" -eq 1 ] && ! grep -q not-reached out err || fail "cvreport of a failed solve: status $rc"
grep -qx 'cvreport: the solve failed; no report is written.' <(clean err) || fail "no reason: $(cat err)"
cmp -s cv.txt cv.before || fail "a failed solve replaced the report: $(cat cv.txt)"
printf 'cvreport - -varInfo x redcost -consInfo dual\n' | ui -model unbounded.sym >out 2>err
grep -q ':[vc][0-9]' out && fail "a failed solve reported to the console: $(cat out)"

# The ".sav" format has no writer here: refused, nothing claimed.
printf 'cplexdump p sav\ncplexdump q.sav\n' | ui >out 2>err
clean err >c
[ "$(grep -c -x 'cplexdump: the ".sav" format is not available; use lp or mps.' c)" -eq 2 ] || fail "sav: $(cat c)"
grep -q 'Wrote file' c && fail "a refused dump claimed a write"
[ -e p.sav ] || [ -e q.sav ] && fail "a .sav file was written"

# Statistics of the start-up model's problem.
printf 'problemstats\n' | ui -model "$TAV_TESTDATA_DIR/solver/sd.sym" >out 2>err
cat out err | clean >c
grep -Eq '^Variables : [0-9]+$' c || fail "problemstats: $(cat c)"
grep -Eq '^Linear constraints : [0-9]+$' c || fail "problemstats: $(cat c)"
# Without a model, or with one that gives no problem, there are no statistics: none are shown or
# stored in the model, and a -xrnflow batch ends there.
printf 'addperiod <name> "P1"\n' >empty.sym
for model in "" "$work/empty.sym"; do
  ui_status "problemstats\nsymsave $work/stats.sym\necho not-reached\n" -xrnflow ${model:+-model "$model"} >out 2>err
  [ "$rc" -eq 1 ] && ! grep -q not-reached out err || fail "problemstats without a problem ($model): status $rc"
  grep -qx 'problemstats: no problem is generated; there are no statistics.' <(clean err) || fail "no reason: $(cat err)"
  grep -q '^Variables :' out err && fail "statistics shown without a problem: $(cat out err)"
  printf "problemstats\nsymsave $work/stats.sym\n" | ui ${model:+-model "$model"} >out 2>err
  grep -Eq '<numvariables> [1-9]|<numconstraints> [1-9]' stats.sym && fail "statistics stored: $(grep -o '<num[a-z]*> [^ ]*' stats.sym)"
  rm -f stats.sym
done

# Dumps of a model with a column in no row at cost 0 (x10, held at 0): glpsol reads both files
# with every column the "Wrote file" line counts, x10 among them with its bounds, and finds the
# solve's optimum. The MPS file used to leave x10 out altogether.
printf 'cplexdump dump.mps\ncplexdump dump.lp\nsolve\n' | ui -model "$TAV_TESTDATA_DIR/genfamily/corrections.sym" >out 2>err
cat out err | clean >c
grep -q 'Total cost   = -160.000000$' c || fail "dumped model's solve: $(cat c)"
for dump in dump.mps dump.lp; do
  grep -q "^Wrote file \".*$dump\" (rows=10 columns=13)\$" c || fail "$dump: $(grep Wrote c)"
  case $dump in *.lp) how=--lp ;; *) how=--freemps ;; esac
  glpsol $how $dump -o $dump.sol >/dev/null || fail "glpsol could not read $dump: $(cat $dump)"
  grep -q '^Columns:    13$' $dump.sol || fail "$dump read back: $(head -n4 $dump.sol)"
  grep -q '^Objective:  [A-Za-z]* = -160 (MINimum)$' $dump.sol || fail "$dump optimum: $(head -n6 $dump.sol)"
  grep -Eq '^ +[0-9]+ x10 .* 0 +=' $dump.sol || fail "$dump lost x10's bounds: $(grep x10 $dump.sol)"
done

# memtest stops at its ceiling and ends the process with 0; later commands never run.
ui_status 'memtest\necho not-reached\n' >out 2>err
[ "$rc" -eq 0 ] || fail "memtest exit code $rc"
clean err >c
grep -q 'not-reached' c && fail "memtest did not end the process"
[ "$(grep -c '^Successfully allocated' c)" -eq 1024 ] || fail "memtest lines: $(grep -c '^Successfully allocated' c)"
grep -qx 'Successfully allocated 1024 Meg (1073741824 bytes)...' c || fail "memtest last line: $(tail -n2 c)"

# Output redirected to a file before memtest is in that file when the process has ended.
ui_status '> mem.txt\nmemtest\n' >out 2>err
[ "$rc" -eq 0 ] || fail "redirected memtest exit code $rc"
[ -f mem.txt ] || fail "memtest's redirected output was not put in place"
[ "$(grep -c '^Successfully allocated' mem.txt)" -eq 1024 ] || fail "redirected memtest lines: $(wc -l <mem.txt)"
echo "solver_commands: ok"
