#!/usr/bin/env bash
# The layout through tav_ui's console without a display: "formatgraph" columns and rows (top graph,
# "root", an unknown name, a cycle), "layout" with the layered engine (one row, the target square, the
# root fitted to 1024 x 768, repeatable), a one-node model, and the "layout" and "formatblock" records.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"

# model NAME: a command file of nodes "name:Type" and arcs "from>to" (one commodity).
model() {
  local out=$1
  shift
  echo 'addcommodity <name> "Steel"' >"$out"
  local item
  for item in "$@"; do
    case $item in
      *:*) echo "addnode <type> \"${item#*:}\" <name> \"${item%%:*}\" <x> 7 <y> 9" >>"$out" ;;
    esac
  done
  for item in "$@"; do
    case $item in
      *\>*)
        echo "addattach <node> \"${item%%>*}\" <commodity> \"Steel\" <in> False" >>"$out"
        echo "addattach <node> \"${item#*>}\" <commodity> \"Steel\" <in> True" >>"$out"
        echo "addarc <commodity> \"Steel\" <from> \"${item%%>*}\" <to> \"${item#*>}\"" >>"$out"
        ;;
    esac
  done
}
# positions FILE: "name x y" of every node line of a saved model, by name.
positions() {
  grep '^addnode' "$1" | sed -E 's/.*<name> "([^"]*)".* <x> (-?[0-9]+) <y> (-?[0-9]+) .*/\1 \2 \3/' | sort
}
run() { printf '%b' "$1" | ui >out 2>err || fail "tav_ui failed: $(cat err)"; }

model chain.sym a:Supply b:Process c:Demand 'a>b' 'b>c'
run "symloadfile chain.sym\nformatgraph\nsymsave f1.sym\nformatgraph root\nsymsave f2.sym\nformatgraph X\n"
expected=$'a 0 0\nb 750 0\nc 1500 0'
[ "$(positions f1.sym)" = "$expected" ] || fail "formatgraph: $(positions f1.sym)"
[ "$(positions f2.sym)" = "$expected" ] || fail "formatgraph root: $(positions f2.sym)"
grep -q 'Block "X" not found\.$' <(clean err) || fail "no message for X: $(cat err)"

model fan.sym s3:Supply s1:Supply t:Demand s2:Supply 's3>t' 's1>t' 's2>t'
run "symloadfile fan.sym\nformatgraph\nsymsave fan_out.sym\n"
[ "$(positions fan_out.sym)" = $'s1 0 0\ns2 0 1000\ns3 0 2000\nt 1500 0' ] || fail "fan: $(positions fan_out.sym)"

# Nodes on a cycle and the node upstream of it keep their places (the reader refuses arcs from a node
# to itself); the single wave below the cycle is placed.
model loop.sym up:Supply p:Process q:Process down:Demand 'up>p' 'p>q' 'q>p' 'q>down'
run "symloadfile loop.sym\nformatgraph\nsymsave loop_out.sym\n"
[ "$(positions loop_out.sym)" = $'down 1500 0\np 7 9\nq 7 9\nup 7 9' ] || fail "loop: $(positions loop_out.sym)"

# "layout", multiTier: one row, x growing along the flow, inside the square from 1006632960 on.
run "symloadfile chain.sym\naddroot <LayoutType> multiTier\nlayout\nsymsave l1.sym\nlayout\nsymsave l2.sym\n"
# The chain's names sort in flow order.
positions l1.sym | awk '
  { if (NR > 1 && ($3 != y || $2 <= x)) bad = 1; x = $2; y = $3
    if ($2 < 1006632960 || $2 > 1006632960 + 134217727 || $3 < 1006632960 || $3 > 1006632960 + 134217727) bad = 1 }
  END { exit bad }' || fail "layout: $(positions l1.sym)"
[ "$(positions l1.sym)" = "$(positions l2.sym)" ] || fail "a second layout moved nodes"
# The root is fitted to 1024 x 768 with the default node size 120 x 50.
fit=$(positions l1.sym | awk '
  NR == 1 { minx = maxx = $2; miny = maxy = $3 }
  { if ($2 < minx) minx = $2; if ($2 > maxx) maxx = $2; if ($3 < miny) miny = $3; if ($3 > maxy) maxy = $3 }
  END { sx = 1024 / (maxx - minx + 121); sy = 768 / (maxy - miny + 51)
        printf "%d %d", int(minx - 10 / sx), int(miny - 10 / sy) }')
grep -q "^addroot .*<x> ${fit% *} <y> ${fit#* } " l1.sym || fail "root corner not $fit: $(grep -o '<x> [^ ]* <y> [^ ]*' l1.sym | head -1)"

# One node keeps its position.
model one.sym solo:Supply
run "symloadfile one.sym\nlayout\nsymsave one_out.sym\n"
[ "$(positions one_out.sym)" = 'solo 7 9' ] || fail "one node moved: $(positions one_out.sym)"

# The records: "formatblock root" arranges the top, a node that is not a block is reported, and
# "layout" in a console load lays the model out (the console is in Flow mode).
{ cat chain.sym; echo 'formatblock root'; echo 'formatblock a'; echo 'formatblock nowhere'; } >records.sym
run "symloadfile records.sym\nsymsave r_out.sym\n"
[ "$(positions r_out.sym)" = "$expected" ] || fail "formatblock root: $(positions r_out.sym)"
grep -q 'Cannot format block because node is not a block\.' t.log || fail "no warning for a: $(cat t.log)"
grep -q 'Cannot format block because block is not found\.' t.log || fail "no warning for nowhere"
{ cat chain.sym; echo 'layout'; echo 'addnode <type> "Demand" <name> "after" <x> 5 <y> 5'; } >laid.sym
run "symloadfile laid.sym\nsymsave laid_out.sym\n"
positions laid_out.sym | awk '$1 != "after" && $2 < 1006632960 { exit 1 }' || fail "layout record: $(positions laid_out.sym)"
grep -q '"after"' laid_out.sym || fail "the load stopped at the layout record"
echo "layout_console: ok"
