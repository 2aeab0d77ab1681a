#!/bin/bash
# Command files over a generated model of K Supply -> Storage -> Demand chains (3K nodes, 2K arcs, 12
# periods): the cost of one line of each kind, in processor time (user + system) of `tav_ui -model`,
# against the same run without the lines (the load and the save are the reference). A kind whose cost
# per line grows with the model more than the model does shows as a per-line time that more than
# doubles from K to 2K.
#   update   L lines of an update file (`updatemodeldata <inputfile>`), each changing one Supply's Max
#            in one period by name
#   period   L `deleteperiod` lines on a model of 2L periods
#   attach   L `deleteattach` lines, each taking one Supply's output attach point and its arc
#   event    L `addevent` lines, then a find and a change for each event (`addeventmatch`,
#            `addeventchange`); per event
# Usage: bench/command_files.sh BUILD_DIR [K [L]]   (defaults 5000 and 200; some twenty seconds)
set -eu
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [K [L]]" >&2; exit 2; }
ui=$(cd "$1" && pwd)/bin/tav_ui
K=${2:-5000} L=${3:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
cd "$work"  # tav_ui writes its log in the current folder

model() {  # model K PERIODS FILE
  python3 - "$1" "$2" >"$3" <<'EOF'
import sys
K, T = int(sys.argv[1]), int(sys.argv[2])
out = ['addperiod <name> "P%d"' % (t + 1) for t in range(T)]
out.append('addcommodity <name> "Steel"')
for i in range(K):
    out.append('addnode <type> "Supply" <name> "S%d" <max> 100 <cost> 2' % i)
    out.append('addnode <type> "Storage" <name> "W%d" <storagemax> 50 <storagecost> 1' % i)
    out.append('addnode <type> "Demand" <name> "D%d" <min> 10 <max> 10' % i)
    for n, d in (('S%d' % i, 'False'), ('W%d' % i, 'True'), ('W%d' % i, 'False'), ('D%d' % i, 'True')):
        out.append('addattach <node> "%s" <commodity> "Steel" <in> %s' % (n, d))
    out.append('addarc <commodity> "Steel" <from> "S%d" <to> "W%d" <cost> 1' % (i, i))
    out.append('addarc <commodity> "Steel" <from> "W%d" <to> "D%d" <cost> 1' % (i, i))
print('\n'.join(out))
EOF
}

seconds() {  # seconds MODEL COMMANDS: processor time of one run
  env -u QT_QPA_PLATFORM -u DISPLAY TAV_NO_PANIC_SAVE=1 HOME="$work/home" \
    /usr/bin/time -o "$work/time" -f '%U %S' "$ui" -model "$1" <"$2" >/dev/null 2>&1
  awk '{ printf "%.2f", $1 + $2 }' "$work/time"
}

printf '%-8s %7s %6s %10s %10s %12s\n' kind K lines "with (s)" "without" "ms per line"
for k in "$K" $((2 * K)); do
  model "$k" 12 "$work/m.sym"
  { echo '# update'
    for ((j = 0; j < L; j++)); do echo "<type> Supply <name> S$(( (j * 7919) % k )) <period> P$(( j % 12 + 1 )) <newvalue> <max> $((200 + j))"; done
  } >"$work/u.txt"
  printf 'updatemodeldata <inputfile> %s\nsymsave %s\n' "$work/u.txt" "$work/out.sym" >"$work/with"
  printf 'symsave %s\n' "$work/out.sym" >"$work/without"
  a=$(seconds "$work/m.sym" "$work/with") b=$(seconds "$work/m.sym" "$work/without")
  printf '%-8s %7d %6d %10s %10s %12s\n' update "$k" "$L" "$a" "$b" "$(awk -v a="$a" -v b="$b" -v l="$L" 'BEGIN { printf "%.2f", (a - b) * 1000 / l }')"
  for kind in attach event; do
    cp "$work/m.sym" "$work/x.sym"
    for ((j = 0; j < L; j++)); do
      i=$(( (j * 7919) % k ))
      if [ $kind = attach ]; then
        echo "deleteattach <node> \"S$i\" <commodity> \"Steel\" <in> False"
      else
        echo "addevent <eventName> \"E$j\" <eventType> \"Planned\" <description> \"d\""
        echo "addeventmatch <eventName> \"E$j\" <matchChangeName> \"M\" <type> \"Supply\" <name> \"S$i\""
        echo "addeventchange <eventName> \"E$j\" <matchChangeName> \"M\" <type> \"Supply\" <max> \"0\""
      fi
    done >>"$work/x.sym"
    a=$(seconds "$work/x.sym" "$work/without") b=$(seconds "$work/m.sym" "$work/without")
    printf '%-8s %7d %6d %10s %10s %12s\n' $kind "$k" "$L" "$a" "$b" "$(awk -v a="$a" -v b="$b" -v l="$L" 'BEGIN { printf "%.2f", (a - b) * 1000 / l }')"
  done
  model "$((k / 10))" $((2 * L)) "$work/p.sym"
  # No save here: the model without the periods would save in less time than the reference.
  for ((j = 0; j < L; j++)); do echo "deleteperiod P$((2 * j + 1))"; done >"$work/with"
  : >"$work/without"
  a=$(seconds "$work/p.sym" "$work/with") b=$(seconds "$work/p.sym" "$work/without")
  printf '%-8s %7d %6d %10s %10s %12s\n' period "$((k / 10))" "$L" "$a" "$b" "$(awk -v a="$a" -v b="$b" -v l="$L" 'BEGIN { printf "%.2f", (a - b) * 1000 / l }')"
done
