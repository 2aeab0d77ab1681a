#!/bin/bash
# Times one TavConnector publish of generated sourcing recommendations against
# "xmllint --stream --noout" on the same solution document (libxml2-utils, installed by hand). The
# model packages the publish refreshes first are the small sample extract's.
# Usage: publish_bench.sh BUILD_DIR WORK_DIR [MEGABYTES]
set -eu
build=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
megabytes=${3:-50}
source=$(cd "$(dirname "$0")/../.." && pwd)
data="$source/testdata/connector/translator"
mkdir -p "$work/in" "$work/out"
cp "$data"/packages/* "$work/in/"
xml="$work/in/TavSourcingRecommendations.xml"

# Groups of three weekly tuples (the sample horizon): five origins per destination and item, with
# plan id, so that every destination is ranked.
awk -v limit=$((megabytes * 1000000)) 'BEGIN {
  print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tav-smart version=\"1.0\">\n<smartGraph>Sourcing"
  print "<creationDate>2009-01-03 08:15</creationDate>\n<planId>42</planId>\n<numberOfFields>7</numberOfFields>"
  print "<fieldNames>"; for (f = 1; f <= 7; f++) printf "<f%d name=\"F%d\"/>\n", f, f; print "</fieldNames>\n<smartData>"
  split("2009-01-05 2009-01-12 2009-01-19", periods, " ")
  size = 0
  for (g = 0; size < limit; g++) {
    destination = int(g / 5); origin = g % 5
    for (p = 1; p <= 3; p++) {
      line = sprintf("<tuple><f1>%d</f1><f2>%s</f2><f3>%d</f3><f4>I%d</f4><f5>Storage</f5><f6>B%d</f6><f7>%s</f7></tuple>",
                     (g * 7 + p) % 11, periods[p], 100 + origin, destination % 997, destination, origin % 2 ? "T1" : "")
      print line; size += length(line) + 1
    }
  }
  print "</smartData>\n</smartGraph>\n</tav-smart>"
}' > "$xml"

cat > "$work/bench.tcl" <<TCL
namespace eval tav { variable library {$build/bin}; variable metaDataDir {$data/meta} }
load {} Tav
tav::model publish -packages {SourcingRecommendations} {$work/out} {$work/in}
TCL

# Processor time (user + system) of each program, less disturbed by other load than wall time.
cpu() { /usr/bin/time -f "%U %S %e" -o "$work/time" "$@" > /dev/null; awk '{ print $1 + $2, $3 }' "$work/time"; }
read -r lint lintwall < <(cpu xmllint --stream --noout "$xml")
read -r run runwall < <(cpu "$build/bin/TavConnector" "$work/bench.tcl" -log "$work/bench.log")
[ -s "$work/out/sourcingRecommendation.xml" ] || { echo "no publication written" >&2; exit 1; }
awk -v a="$lint" -v b="$run" -v aw="$lintwall" -v bw="$runwall" -v size="$(stat -c %s "$xml")" \
    'BEGIN { printf "SourcingRecommendations: %.1f MB input; CPU xmllint %.2f s, publish %.2f s, ratio %.2f (wall %.2f s, %.2f s)\n",
             size / 1e6, a, b, b / a, aw, bw }'
