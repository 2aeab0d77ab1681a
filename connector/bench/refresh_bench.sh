#!/bin/bash
# Times one TavConnector refresh of a package of a generated extract against
# "xmllint --stream --noout" on the same XML file (libxml2-utils, installed by hand). A package whose
# step runs other steps first (Demand runs Storage) also gets its own step's elapsed time from the log;
# "Manufacturing" is timed against the process package, and its process step is reported as well.
# Usage: refresh_bench.sh BUILD_DIR EXTRACT_DIR PACKAGE [-gzip]
# EXTRACT_DIR comes from genpackages.py; the command files go to EXTRACT_DIR/out.
set -eu
build=$(cd "$1" && pwd)
extract=$(cd "$2" && pwd)
package=$3
gzip=${4:-}
source=$(cd "$(dirname "$0")/../.." && pwd)
meta="$source/testdata/connector/translator/meta"
mkdir -p "$extract/out"
xml="$extract/$(echo "${package:0:1}" | tr 'A-Z' 'a-z')${package:1}.xml"
# The Manufacturing package step's large file is the process package.
[ "$package" != Manufacturing ] || xml="$extract/process.xml"

cat > "$extract/bench.tcl" <<TCL
namespace eval tav { variable library {$build/bin}; variable metaDataDir {$meta} }
load {} Tav
tav::model refresh -packages {$package} $gzip {$extract} {$extract/out}
TCL

# Processor time (user + system) of each program, less disturbed by other load than wall time.
cpu() { /usr/bin/time -f "%U %S %e" -o "$extract/time" "$@" > /dev/null; awk '{ print $1 + $2, $3 }' "$extract/time"; }
read -r lint lintwall < <(cpu xmllint --stream --noout "$xml")
read -r run runwall < <(cpu "$build/bin/TavConnector" "$extract/bench.tcl" -log "$extract/bench.log")
awk -v a="$lint" -v b="$run" -v aw="$lintwall" -v bw="$runwall" -v size="$(stat -c %s "$xml")" -v p="$package" \
    'BEGIN { printf "%s: %.1f MB input; CPU xmllint %.2f s, refresh %.2f s, ratio %.2f (wall %.2f s, %.2f s)\n",
             p, size / 1e6, a, b, b / a, aw, bw }'
step=$(sed -n "s/^Trace(1): Finished Refreshing $package\. Elapsed time //p" "$extract/bench.log" | tail -n 1)
echo "$package step alone (wall, from the log): $step"
if [ "$package" = Manufacturing ]; then
  step=$(sed -n "s/^Trace(1): Finished Refreshing Process\. Elapsed time //p" "$extract/bench.log" | tail -n 1)
  echo "Process step inside it (wall, from the log): $step"
fi
