#!/bin/bash
# Operations over a model of few objects and many periods: the cost of each per bucket at two period
# counts, and their ratio. A loop over the periods that finds each period or bucket from the start
# of its list shows as a ratio near the ratio of the period counts; work linear in the buckets gives
# about 1. The model: K Supply -> Storage -> Demand chains (3K nodes, 2K arcs, their attach links)
# with a scenario whose event lowers every Supply's Max; a second model puts a Delay in each chain
# and demands the delay cannot meet, so that its solve is infeasible.
#   solve        the solve (matrix, LP, copy-back, exception sets, KPIs); its LP is CLP's and grows
#                with the periods by itself (the delay model's even more)
#   update       8 `updatemodeldata` lines, each changing one Supply's Max in every period
#   smart        3 `exportsmartgraph` runs of a one-node pattern after a solve
#   scenario     `runscenario` after a solve
#   infeasible   the solve of the delay model, with the search for its infeasible set
#   window       the main window opened on the model (`tav_gui_screenshot`, offscreen), when built
# Each is the processor time (user + system) of a run less that of the same run without it.
# Usage: bench/period_ops.sh BUILD_DIR [P1 P2 [K]]   (defaults 1000, 8000 and 3; about a minute)
set -eu
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [P1 P2 [K]]" >&2; exit 2; }
bin=$(cd "$1" && pwd)/bin
P1=${2:-1000} P2=${3:-8000} K=${4:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
cd "$work"  # the programs write their logs in the current folder

model() {  # model K PERIODS KIND FILE
  python3 - "$1" "$2" "$3" >"$4" <<'EOF'
import sys
K, T, kind = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
out = ['addperiod <name> "P%d"' % (t + 1) for t in range(T)]
out.append('addcommodity <name> "Steel"')
for i in range(K):
    mid = 'W%d' % i if kind == 'plain' else 'L%d' % i
    out.append('addnode <type> "Supply" <name> "S%d" <max> 100 <cost> 2' % i)
    if kind == 'plain':
        out.append('addnode <type> "Storage" <name> "%s" <storagemax> 50 <storagecost> 1' % mid)
    else:
        out.append('addnode <type> "Delay" <name> "%s" <periodstodelay> 2' % mid)
    out.append('addnode <type> "Demand" <name> "D%d" <min> 10 <max> 10' % i)
    for n, d in (('S%d' % i, 'False'), (mid, 'True'), (mid, 'False'), ('D%d' % i, 'True')):
        out.append('addattach <node> "%s" <commodity> "Steel" <in> %s' % (n, d))
    out.append('addarc <commodity> "Steel" <from> "S%d" <to> "%s" <cost> 1' % (i, mid))
    out.append('addarc <commodity> "Steel" <from> "%s" <to> "D%d" <cost> 1' % (mid, i))
if kind == 'plain':
    out.append('addscenario <scenarioName> "Sc" <description> "d" <showInKpiView> "true" '
               '<runFromBaseline> "false" <setAsBaseline> "false"')
    out.append('addevent <eventName> "E" <eventType> "Planned" <description> "d"')
    out.append('addeventmatch <eventName> "E" <matchChangeName> "M" <type> "Supply" <name> "S*"')
    out.append('addeventchange <eventName> "E" <matchChangeName> "M" <max> 90')
    out.append('addeventtoscenario <eventName> "E" <scenarioName> "Sc"')
print('\n'.join(out))
EOF
}

seconds() {  # seconds MODEL COMMANDS: processor time of one console run
  env -u QT_QPA_PLATFORM -u DISPLAY TAV_NO_PANIC_SAVE=1 HOME="$work/home" \
    /usr/bin/time -o "$work/time" -f '%U %S' "$bin/tav_ui" -model "$1" <"$2" >/dev/null 2>&1
  awk '{ printf "%.3f", $1 + $2 }' "$work/time"
}

window_seconds() {  # window_seconds MODEL: processor time of opening the main window on it
  (cd "$work/home" && HOME="$work/home" QT_QPA_PLATFORM=offscreen \
    /usr/bin/time -o "$work/time" -f '%U %S' "$bin/tav_gui_screenshot" "$1" "$work/shot.png" >/dev/null 2>&1)
  awk '{ printf "%.3f", $1 + $2 }' "$work/time"
}

cat >"$work/pattern.smt" <<'EOF'
addperiod <name> "P1"
addnode <type> "Supply" <name> "S" <x> 10 <y> 10
addlabeltonode <node> "S" <name> "Supplier" <max> "Max"
EOF

# Per bucket: nodes, arcs and attach links, each with one bucket per period.
declare -A cost
for P in "$P1" "$P2"; do
  model "$K" "$P" plain "$work/m.sym"
  model "$K" "$P" delay "$work/d.sym"
  buckets=$((9 * K * P))
  run() {  # run NAME MODEL 'BEFORE' 'OPERATION': lines separated by '|'
    { echo "$3" | tr '|' '\n'; echo quit; } >"$work/without"
    { echo "$3" | tr '|' '\n'; echo "$4" | tr '|' '\n'; echo quit; } >"$work/with"
    local a b
    a=$(seconds "$2" "$work/with") b=$(seconds "$2" "$work/without")
    cost[$1,$P]=$(awk -v a="$a" -v b="$b" -v n="$buckets" 'BEGIN { printf "%.3f", (a - b) * 1e6 / n }')
  }
  updates=""
  for ((j = 0; j < 8; j++)); do updates="$updates|updatemodeldata <type> Supply <name> S$((j % K)) <newvalue> <max> $((200 + j))"; done
  run solve "$work/m.sym" "" "solve"
  run update "$work/m.sym" "" "${updates#|}"
  run smart "$work/m.sym" "solve|loadsmartgraph $work/pattern.smt" \
    "exportsmartgraph $work/pattern.smt $work/o1.csv|exportsmartgraph $work/pattern.smt $work/o2.csv|exportsmartgraph $work/pattern.smt $work/o3.csv"
  run scenario "$work/m.sym" "solve" "runscenario Sc"
  run infeasible "$work/d.sym" "" "solve"
  if [ -x "$bin/tav_gui_screenshot" ]; then
    cost[window,$P]=$(awk -v a="$(window_seconds "$work/m.sym")" -v n="$buckets" 'BEGIN { printf "%.3f", a * 1e6 / n }')
  fi
done

printf '%-11s %14s %14s %7s\n' operation "us/bucket $P1" "us/bucket $P2" ratio
for op in solve update smart scenario infeasible window; do
  [ -n "${cost[$op,$P1]:-}" ] || continue
  printf '%-11s %14s %14s %7s\n' "$op" "${cost[$op,$P1]}" "${cost[$op,$P2]}" \
    "$(awk -v a="${cost[$op,$P1]}" -v b="${cost[$op,$P2]}" 'BEGIN { if (a > 0) printf "%.2f", b / a; else print "-" }')"
done
