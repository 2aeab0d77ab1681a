#!/bin/bash
# The flow arrangement ("formatgraph") over a chain of N Process nodes, one wave per node, the most
# waves a graph of N nodes can have, and over a fan of N - 1 sources into one sink, the widest wave:
# processor time (user + system) of `tav_ui` with the line, less the same load and save without it.
# The arrangement's cost should grow with N, not N squared: the time from N to 4N about four times.
# Usage: bench/format_graph.sh BUILD_DIR [N...]   (default 1000 4000 16000; a few seconds)
set -eu
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [N...]" >&2; exit 2; }
ui=$(cd "$1" && pwd)/bin/tav_ui
shift
sizes=${*:-1000 4000 16000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
cd "$work"  # tav_ui writes its log in the current folder

model() {  # model SHAPE N FILE
  python3 - "$1" "$2" >"$3" <<'PY'
import sys
shape, n = sys.argv[1], int(sys.argv[2])
out = ['addperiod <name> "P1"', 'addcommodity <name> "Steel"']
for i in range(n):
    out.append('addnode <type> "Process" <name> "N%d"' % i)
    out.append('addattach <node> "N%d" <commodity> "Steel" <in> True' % i)
    out.append('addattach <node> "N%d" <commodity> "Steel" <in> False' % i)
for i in range(n - 1):
    out.append('addarc <commodity> "Steel" <from> "N%d" <to> "N%d"' % (i, i + 1 if shape == "chain" else n - 1))
print("\n".join(out))
PY
}
cpu() {  # cpu COMMANDS: processor seconds of one run
  local t
  t=$( { TIMEFORMAT='%U %S'; time printf '%b' "$1" | HOME="$work/home" "$ui" >/dev/null 2>&1; } 2>&1)
  awk '{ printf "%.3f", $1 + $2 }' <<<"$t"
}
printf '| shape | nodes | formatgraph CPU s |\n|---|---|---|\n'
for shape in chain fan; do
  for n in $sizes; do
    model "$shape" "$n" m.sym
    base=$(cpu 'symloadfile m.sym\nsymsave a.sym\n')
    with=$(cpu 'symloadfile m.sym\nformatgraph\nsymsave b.sym\n')
    printf '| %s | %d | %s |\n' "$shape" "$n" "$(awk -v a="$with" -v b="$base" 'BEGIN { d = a - b; printf "%.3f", d < 0 ? 0 : d }')"
  done
done
