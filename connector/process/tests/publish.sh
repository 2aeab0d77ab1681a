#!/bin/bash
# TavConnector publish end to end: hand-written solution documents beside the sample extract's model
# packages are published; the publications are compared with the goldens, "-gzip" and "-csv" are
# checked, and a publish whose input is missing leaves no file, not even its scratch file.
set -u
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
data="$TAV_TESTDATA_DIR/connector/translator"
pub="$TAV_TESTDATA_DIR/connector/publish"

mkdir -p "$work/in" "$work/out" "$work/gz" "$work/csv" "$work/missing" "$work/missing_out" "$work/refresh"
cp "$data"/packages/* "$pub"/*.xml "$work/in/"
cp "$data"/packages/* "$work/missing/"

# connector NAME TCL...: runs the lines as a script; its standard output lands in NAME.out.
connector() {
    local name=$1
    shift
    {
        echo "namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }"
        echo "load {} Tav"
        printf '%s\n' "$@"
    } > "$work/$name.tcl"
    (cd "$work" && "$bin/TavConnector" "$name.tcl" -log "$work/$name.log") > "$work/$name.out" 2>&1
}
checked() { echo "if {[catch {$1} m]} { puts \"error: \$m\" } else { puts done }"; }

# Two publications; the period package is converted once.
connector both "$(checked "tav::model publish -packages {ProductionForecast ConstrainedForecast} {$work/out} {$work/in}")"
grep -qx done "$work/both.out" || fail "publish failed: $(cat "$work/both.out")"
for f in productionForecast.xml constrainedForecast.xml; do
    cmp -s "$pub/expected/$f" "$work/out/$f" || fail "$f differs: $(diff "$pub/expected/$f" "$work/out/$f")"
done
[ "$(grep -cx "Trace(1): Refreshing Period" "$work/both.log")" -eq 1 ] || fail "period refreshed more than once"
[ ! -e "$work/out/tempmodel.imp1" ] || fail "scratch file left after a publish"
[ ! -e "$work/out/period.imp" ] || fail "a package file was written"

# gzip publications.
connector gzip "$(checked "tav::model publish -gzip -packages {ProductionForecast ConstrainedForecast} {$work/gz} {$work/in}")"
grep -qx done "$work/gzip.out" || fail "gzip publish failed: $(cat "$work/gzip.out")"
for f in productionForecast.xml constrainedForecast.xml; do
    gzip -t "$work/gz/$f.gz" || fail "$f.gz is no gzip file"
    gzip -dc "$work/gz/$f.gz" | cmp -s "$pub/expected/$f" - || fail "$f.gz differs"
done

# A missing sourcing input fails after the refresh steps and removes the scratch file; a refresh in
# the same script writes no block lines of the publish's steps.
connector missing "$(checked "tav::model publish -packages {SourcingRecommendations} {$work/missing_out} {$work/missing}")" \
    "$(checked "tav::model refresh -packages {Period} {$work/missing} {$work/refresh}")"
expected="error: tav::model: File $work/missing/TavSourcingRecommendations.xml or $work/missing/TavSourcingRecommendations.xml.gz not found."
[ "$(head -n 1 "$work/missing.out")" = "$expected" ] || fail "missing input: $(cat "$work/missing.out")"
[ "$(sed -n 2p "$work/missing.out")" = "done" ] || fail "refresh after the failed publish: $(cat "$work/missing.out")"
[ -z "$(ls -A "$work/missing_out")" ] || fail "files left after the failure: $(ls -A "$work/missing_out")"
grep -Eq "^(blockset|addnodetoset) " "$work"/refresh/* && fail "block lines in the following refresh"

# CSV with a plan id: Sourcing as CSV only.
touch "$work/csv/sourcingRecommendation.xml"
connector csv "$(checked "tav::model publish -csv -packages {SourcingRecommendations} {$work/csv} {$work/in}")"
grep -qx done "$work/csv.out" || fail "csv publish failed: $(cat "$work/csv.out")"
[ ! -e "$work/csv/sourcingRecommendation.xml" ] || fail "the XML file was left beside the CSV file"
cmp -s "$pub/expected/sourcingRecommendation.csv" "$work/csv/sourcingRecommendation.csv" || fail "CSV differs"
echo "ok"
