#!/usr/bin/env bash
# Publishing through tav_ui's console: the profile commands and the profiles file, a publish of
# three report files into per-report CSV files, a missing report file, the ERP CSV files of a
# profile with the export flag against their golden copies, the solution XML export of a report
# query, and "publishprofile" of a profile that does not exist under "-xrnflow".
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1
export QORBHOME="$work/inst"
mkdir -p inst q o
cp "$TAV_TESTDATA_DIR"/reports/model.sym .
for r in r1 r2 r3; do cp "$TAV_TESTDATA_DIR"/reports/sup.smt "q/$r.smt"; done
golden="$TAV_TESTDATA_DIR/publish"

# addprofile writes one line; a second one of that name is refused; a missing report file and an
# unknown profile are told.
add='addprofile <profileName> P1 <profileDescription> d <outputFile> o/x.csv <scriptFile> "" <export> No <externalProfileName> "" <smartGraph> q/a.smt'
printf '%s\n%s\n%s\n%s\n' "$add" "$add" \
    'addprofile <profileName> P2 <profileDescription> d <outputFile> o/x.csv <scriptFile> "" <export> No <externalProfileName> "" <export> No' \
    'deleteprofile P9' | ui >out 2>err
want="addprofile <profileName> \"P1\" <profileDescription> \"d\" <outputFile> \"$work/o/x.csv\" <scriptFile> \"\" <export> \"No\" <externalProfileName> \"\" <smartGraph> \"$work/q/a.smt\""
[ "$(cat inst/tav.profiles)" = "$want" ] || fail "profiles file: $(cat inst/tav.profiles)"
grep -q 'Profile name "P1" already exists\.' err || fail "duplicate: $(cat err)"
grep -q 'Please enter data for the mandatory fields ' err || fail "mandatory fields: $(cat err)"
grep -q 'Profile name "P9" does not exist\.' err || fail "delete: $(cat err)"
printf 'deleteprofile P1\n' | ui >out 2>err
[ ! -s inst/tav.profiles ] || fail "deleteprofile left: $(cat inst/tav.profiles)"

# Three report files: one CSV file per report, no file under the profile's name, no temporary file.
printf '%s\n' 'addprofile <profileName> P3 <profileDescription> d <outputFile> o/x.csv <scriptFile> "" <export> No <externalProfileName> "" <smartGraph> q/r1.smt <smartGraph> q/r2.smt <smartGraph> q/r3.smt' \
    'publishprofile P3 -nosc' | ui -model model.sym >out 2>err
for r in r1 r2 r3; do
    [ -s "o/$r.csv" ] || fail "no o/$r.csv: $(ls o)"
    diff <(printf '"Max","Supplier"\n"150.0000000000","S1"\n"50.0000000000","S1"\n"200.0000000000","S2"\n"200.0000000000","S2"\n"50.0000000000","S3"\n"50.0000000000","S3"\n') "o/$r.csv" ||
        fail "o/$r.csv differs"
done
[ ! -e o/x.csv ] || fail "the profile's own output file was written"
ls o | grep -q _Temp && fail "temporary files left: $(ls o)"
grep -q 'PublishProfile returns 0' t.log || fail "no success line: $(grep PublishProfile t.log)"

# Three report files into XML: one document per report, the temporary files removed; into smart
# text: each report's text stays in its temporary file and the profile's own file is not written.
mkdir -p o/x o/s
printf '%s\n' 'addprofile <profileName> X3 <profileDescription> d <outputFile> o/x/all.xml <scriptFile> "" <export> No <externalProfileName> "" <smartGraph> q/r1.smt <smartGraph> q/r2.smt <smartGraph> q/r3.smt' \
    'addprofile <profileName> S3 <profileDescription> d <outputFile> o/s/all.smart <scriptFile> "" <export> No <externalProfileName> "" <smartGraph> q/r1.smt <smartGraph> q/r2.smt <smartGraph> q/r3.smt' \
    'publishprofile X3 -nosc' 'publishprofile S3 -nosc' | ui -model model.sym >out 2>err
[ "$(ls o/x)" = "$(printf 'r1.xml\nr2.xml\nr3.xml')" ] || fail "XML files: $(ls o/x)"
for r in r1 r2 r3; do
    [ "$(grep -c '<tuple>' "o/x/$r.xml")" -eq 6 ] || fail "tuples in $r.xml: $(cat "o/x/$r.xml")"
    if command -v xmllint >/dev/null; then xmllint --noout "o/x/$r.xml" || fail "$r.xml not well-formed"; fi
done
[ "$(ls o/s)" = "$(printf 'r1_Temp.smt\nr2_Temp.smt\nr3_Temp.smt')" ] || fail "smart files: $(ls o/s)"
grep -q "^# Start of output for smart graph: $work/q/r2.smt" o/s/r2_Temp.smt || fail "r2 text: $(head -2 o/s/r2_Temp.smt)"
grep -q 'r1.smt' o/s/r2_Temp.smt && fail "r2's file holds r1's text"
rm -rf o/x o/s

# Two report files and a CSV output: each export makes the file anew, so it holds the second report's
# rows; a report loaded before the run stays loaded after it.
cp "$TAV_TESTDATA_DIR"/reports/loc.smt q/loc.smt
rm -f o/*.csv
printf '%s\n' 'addprofile <profileName> T2 <profileDescription> d <outputFile> o/t2.csv <scriptFile> "" <export> No <externalProfileName> "" <smartGraph> q/r1.smt <smartGraph> q/loc.smt' \
    'loadsmartgraph q/loc.smt' 'publishprofile T2 -nosc' 'exportsmartgraph q/loc.smt o/loc.csv' 'exportsmartgraph q/r1.smt o/r1.csv' |
    ui -model model.sym >out 2>err
[ -s o/loc.csv ] || fail "loc export: $(cat err)"
diff o/loc.csv o/t2.csv || fail "two reports: the output is not the second report's"
[ ! -e o/r1.csv ] || fail "a report loaded by the run stayed loaded"
grep -q 'r1.smt" not loaded' t.log || fail "r1 not told as unloaded: $(tail -3 t.log)"
# Under -xrnflow that failure ends the batch with a failing status.
ui_status 'exportsmartgraph q/r1.smt o/r1.csv\necho not-reached\n' -xrnflow -model model.sym >out 2>err
[ "$rc" -ne 0 ] || fail "-xrnflow: exportsmartgraph of an unloaded report ended with status 0"
grep -q not-reached out err && fail "-xrnflow: the console went on after exportsmartgraph failed"
rm -f o/loc.csv o/t2.csv

# A missing report file: nothing loaded or written.
rm -f o/*.csv q/r2.smt
printf 'publishprofile P3 -nosc\n' | ui -model model.sym >out 2>err
grep -q 'Publish failed : Could not open report file\. ret=1' err || fail "missing report: $(cat err)"
[ -z "$(ls o)" ] || fail "a failed publish wrote $(ls o)"

# The export flag: KPIs and periods beside a CSV output; a dashboard output adds alerts, travel
# distances and facility costs (of an unsolved model: the header alone). The dashboard model has a
# plan: without a window its output goes to the model file's folder.
cp q/r1.smt q/r2.smt
mkdir -p o/e o/d
(cat model.sym; echo 'addroot <planId> "PL1" <periodSize> "Week"') >o/d/plan.sym
printf '%s\n' 'addprofile <profileName> E1 <profileDescription> d <outputFile> o/e/out.csv <scriptFile> "" <export> Yes <externalProfileName> "" <smartGraph> q/r1.smt' \
    'publishprofile E1 -nosc' | ui -model model.sym >out 2>err
printf '%s\n' 'addprofile <profileName> E2 <profileDescription> d <outputFile> elsewhere/Dashboard.CSV <scriptFile> "" <export> Yes <externalProfileName> "" <smartGraph> q/r1.smt' \
    'publishprofile E2 -nosc' | ui -model o/d/plan.sym >out 2>err
for f in KPIs.csv BucketsInfo.csv; do diff "$golden/plain/$f" "o/e/$f" || fail "$f"; done
[ ! -e o/e/Alerts.csv ] || fail "alerts beside a plain CSV output"
[ -s o/e/out.csv ] || fail "no output file"
[ -s o/d/Dashboard.CSV ] || fail "no dashboard output: $(ls o/d)"
for f in KPIs.csv BucketsInfo.csv Alerts.csv ItemTravelDistance.csv; do
    diff "$golden/dashboard/$f" "o/d/$f" || fail "dashboard $f"
done
diff <(head -1 "$golden/dashboard/FacilityCosts.csv") o/d/FacilityCosts.csv || fail "facility costs of an unsolved model"

# publish_fails NAME PROFILE OUTPUT EXPORT REPORTS REASON: a publish under -xrnflow that must fail
# with the write failure's text and the system's reason, and end the batch.
publish_fails() {
    local name=$1 profile=$2 output=$3 export=$4 reports=$5 reason=$6 rc
    set +e
    printf '%s\n' "addprofile <profileName> $profile <profileDescription> d <outputFile> $output <scriptFile> \"\" <export> $export <externalProfileName> \"\" $reports" \
        "publishprofile $profile -nosc" 'echo after' | ui -xrnflow -model model.sym >out 2>err
    rc=$?
    set -e
    [ "$rc" -ne 0 ] || fail "$name: the publish succeeded"
    grep -q 'after' out err && fail "$name: the batch went on"
    grep -q 'Publish failed : Output file could not be written to the output file location\. ret=3' err || fail "$name: $(cat err)"
    grep -q "$reason" err || fail "$name: no reason: $(cat err)"
}

# A file of the publish that cannot be written (the output itself, or a file beside it) fails the
# publish with the system's reason.
if [[ -w /dev/full ]]; then
    # target | the profile's output (a dashboard output adds the facility costs)
    for entry in "KPIs.csv out.csv" "out.csv out.csv" "FacilityCosts.csv Dashboard.csv"; do
        read -r target output <<<"$entry"
        rm -rf o/f; mkdir -p o/f; ln -s /dev/full "o/f/$target"
        publish_fails "$target on a full disk" "F$target" "o/f/$output" Yes "<smartGraph> q/r1.smt" \
            "Could not write \".*o/f/$target\": No space left on device"
    done
    rm -rf o/f
fi
# An output that cannot be made (a folder that does not exist; a folder where one of the per-report
# files goes) fails the publish with the system's reason, also when the other reports were written.
cp "$TAV_TESTDATA_DIR"/reports/sup.smt q/r2.smt
rm -rf o/g; mkdir -p o/g/r2.csv
publish_fails "missing folder" G1 o/none/x.csv No "<smartGraph> q/r1.smt" \
    'Could not write ".*o/none/x.csv": No such file or directory'
publish_fails "missing folder, XML" G3 o/none/x.xml No "<smartGraph> q/r1.smt" \
    'Could not write ".*o/none/x.xml": No such file or directory'
publish_fails "one per-report file" G2 o/g/x.csv No "<smartGraph> q/r1.smt <smartGraph> q/r2.smt <smartGraph> q/r3.smt" \
    'Could not write ".*o/g/r2.csv": Is a directory'
[ -s o/g/r1.csv ] && [ -s o/g/r3.csv ] || fail "the reports that could be written: $(ls o/g)"
rm -rf o/g
# An ERP file that cannot be made (a folder of its name) is told with the system's reason.
rm -rf o/k; mkdir -p o/k/KPIs.csv
publish_fails "ERP file where a folder is" K1 o/k/out.csv Yes "<smartGraph> q/r1.smt" \
    'Unable to open file ".*o/k/KPIs.csv": Is a directory'
rm -rf o/k

# A solved model with a location block of fixed cost 1234.5: its load collects the facility costs,
# one line per period.
mkdir -p o/f
(cat o/d/plan.sym
 echo 'addnode <type> "Block" <name> "East" <isLocation> True <integrationId> "FA^12:34" <Category> "Inventory" <fixedCost> 1234.5'
 echo 'addroot <lastSolved> "2026/12/14 10:00:00"') >o/f/fac.sym
printf '%s\n' 'publishprofile E2 -nosc' | ui -model o/f/fac.sym >out 2>err
diff "$golden/dashboard/FacilityCosts.csv" o/f/FacilityCosts.csv || fail "facility costs: $(cat err)"

# The solution XML of a loaded report query, read by an XML parser.
printf 'loadsmartgraph q/r1.smt\nexportsmartgraphxml q/r1.smt o/r1.xml\n' | ui -model model.sym >out 2>err
[ "$(sed -n 1p o/r1.xml)" = '<?xml version="1.0" encoding="utf-8"?>' ] || fail "XML declaration: $(head -2 o/r1.xml)"
[ "$(sed -n 2p o/r1.xml)" = '<tav-smart version="12.2">' ] || fail "root: $(head -2 o/r1.xml)"
grep -q '<numberOfFields>2</numberOfFields>' o/r1.xml || fail "fields: $(cat o/r1.xml)"
[ "$(grep -c '<tuple>' o/r1.xml)" -eq 6 ] || fail "tuples: $(cat o/r1.xml)"
if command -v xmllint >/dev/null; then xmllint --noout o/r1.xml || fail "not well-formed"; fi
# A document that cannot be made says why.
printf 'loadsmartgraph q/r1.smt\nexportsmartgraphxml q/r1.smt o/none/r1.xml\n' | ui -model model.sym >out 2>err
grep -q 'exportsmartgraphxml: could not write ".*o/none/r1.xml": No such file or directory' out err ||
    fail "XML into a missing folder: $(cat out err)"
# A solution file that cannot be written (named a folder by the run before) says why too.
mkdir -p o/sdir
printf 'loadsmartgraph q/r1.smt\napplysmartgraphs o/sdir\nexportsmartgraphxml q/r1.smt o/r1b.xml\n' | ui -model model.sym >out 2>err
[ "$(cat out err | grep -c 'Could not write the solution file ".*o/sdir": Is a directory')" -ge 2 ] ||
    fail "XML of a solution file that cannot be written: $(cat out err)"
[ ! -e o/r1b.xml ] || fail "XML written from a solution file that was not"
# So does a publish into XML: it fails, and no document is left as if published.
printf '%s\n' 'addprofile <profileName> XS <profileDescription> d <outputFile> o/xs.xml <scriptFile> "" <export> No <externalProfileName> "" <smartGraph> q/r1.smt' \
    'loadsmartgraph q/r1.smt' 'applysmartgraphs o/sdir' 'publishprofile XS -nosc' | ui -model model.sym >out 2>err
grep -q 'Publish failed : Output file could not be written to the output file location\. ret=3' out err ||
    fail "publish of a solution file that cannot be written: $(cat out err)"
[ ! -e o/xs.xml ] || fail "XML published from a solution file that was not written: $(cat o/xs.xml)"
rmdir o/sdir
# The same with a report of three whose own solution file cannot be written.
mkdir -p o/p/r1_Temp.smt
printf '%s\n' 'addprofile <profileName> XP <profileDescription> d <outputFile> o/p/x.xml <scriptFile> "" <export> No <externalProfileName> "" <smartGraph> q/r1.smt <smartGraph> q/r2.smt <smartGraph> q/r3.smt' \
    'publishprofile XP -nosc' | ui -model model.sym >out 2>err
grep -q 'Publish failed : Output file could not be written to the output file location\. ret=3' out err ||
    fail "per-report publish of a solution file that cannot be written: $(cat out err)"
[ ! -e o/p/r1.xml ] || fail "per-report XML published from a solution file that was not written: $(cat o/p/r1.xml)"
rm -rf o/p
printf 'exportsmartgraphxml q/r3.smt o/r3.xml\n' | ui -model model.sym >out 2>err
grep -q 'Report ".*r3.smt" not loaded' t.log || fail "unloaded report: $(tail -3 t.log)"
[ ! -e o/r3.xml ] || fail "XML of a report that is not loaded"

# A report query that gathers nothing (its pattern has no node) after one that did: the solution file
# is made anew, empty, so neither the export nor a publish into XML or smart text takes up the first
# report's rows.
cp "$TAV_TESTDATA_DIR"/reports/empty.smt q/
printf '%s\n' 'loadsmartgraph q/r1.smt' 'exportsmartgraphxml q/r1.smt o/r1.xml' 'loadsmartgraph q/empty.smt' \
    'exportsmartgraphxml q/empty.smt o/empty.xml' | ui -model model.sym >out 2>err
[ "$(grep -c '<tuple>' o/empty.xml)" -eq 0 ] || fail "the empty report's XML: $(cat o/empty.xml)"
grep -q 'r1.smt' o/empty.xml && fail "the empty report's XML names r1: $(cat o/empty.xml)"
mkdir -p o/e
printf '%s\n' 'addprofile <profileName> XA <profileDescription> d <outputFile> o/e/a.xml <scriptFile> "" <export> No <externalProfileName> "" <smartGraph> q/r1.smt' \
    'addprofile <profileName> XE <profileDescription> d <outputFile> o/e/e.xml <scriptFile> "" <export> No <externalProfileName> "" <smartGraph> q/empty.smt' \
    'addprofile <profileName> SE <profileDescription> d <outputFile> o/e/e.smart <scriptFile> "" <export> No <externalProfileName> "" <smartGraph> q/empty.smt' \
    'publishprofile XA -nosc' 'publishprofile XE -nosc' 'publishprofile SE -nosc' | ui -model model.sym >out 2>err
[ "$(grep -c '<tuple>' o/e/a.xml)" -eq 6 ] || fail "r1's XML: $(cat o/e/a.xml)"
[ "$(grep -c '<tuple>' o/e/e.xml)" -eq 0 ] || fail "the empty report's published XML: $(cat o/e/e.xml)"
[ -e o/e/e.smart ] && [ ! -s o/e/e.smart ] || fail "the empty report's smart text: $(ls -l o/e)"
rm -rf o/e

# A name holding a tab gives a solution row with one field too many: neither the export nor the
# publish puts a document cut at that row in place; the former file stays and the reason is told.
mkdir -p o/t
printf 'addperiod <name> "P1"\naddnode <type> "Supply" <name> "T\tU" <max> 2\n' >tab.sym
echo former >o/t/a.xml
echo former >o/t/b.xml
printf '%s\n' 'addprofile <profileName> TX <profileDescription> d <outputFile> o/t/b.xml <scriptFile> "" <export> No <externalProfileName> "" <smartGraph> q/r1.smt' |
    ui -model tab.sym >out 2>err
for command in 'loadsmartgraph q/r1.smt\nexportsmartgraphxml q/r1.smt o/t/a.xml\necho after\n' 'publishprofile TX -nosc\necho after\n'; do
    ui_status "$command" -xrnflow -model tab.sym >out 2>err
    [ "$rc" -ne 0 ] || fail "a row that does not match the names: status 0 for $command"
    grep -q 'after' out err && fail "the batch went on after $command"
    grep -qi 'could not write ".*o/t/[ab].xml": Data does not match fields' out err || fail "no reason: $(cat out err)"
done
grep -q 'Publish failed : Output file could not be written to the output file location\. ret=3' err || fail "publish: $(cat err)"
[ "$(cat o/t/a.xml o/t/b.xml)" = "$(printf 'former\nformer')" ] || fail "a cut document was put in place: $(cat o/t/*.xml)"
[ "$(ls o/t)" = "$(printf 'a.xml\nb.xml')" ] || fail "files left: $(ls o/t)"
rm -rf o/t tab.sym

# The profile's follow-up script runs in a console without a GUI: its system line and its command;
# with "-nosc" it does not run.
mkdir -p o/p
printf '# after the publish\n!touch "%s/o/p/ran.txt"\nsetstringlength 40\n' "$work" >post.mac
printf '%s\n' "addprofile <profileName> PS <profileDescription> d <outputFile> o/p/p.csv <scriptFile> \"$work/post.mac\" <export> No <externalProfileName> \"\" <smartGraph> q/r1.smt" \
    'publishprofile PS -nosc' | ui -model model.sym >out 2>err
[ ! -e o/p/ran.txt ] || fail "the script ran with -nosc"
printf 'publishprofile PS\n' | ui -model model.sym >out 2>err
[ -e o/p/ran.txt ] || fail "the follow-up script did not run: $(grep -i script t.log)"
grep -q 'PublishProfile returns 0' t.log || fail "publish with its script: $(grep PublishProfile t.log)"
rm -rf o/p

# Without an installation folder a profile cannot be kept: the command says so and fails.
set +e
printf '%s\n' 'addprofile <profileName> NQ <profileDescription> d <outputFile> o/x.csv <scriptFile> "" <export> No <externalProfileName> "" <smartGraph> q/r1.smt' 'echo after' |
    env -u QORBHOME "$UI" -log "$work/t.log" -xrnflow >out 2>err
rc=$?
set -e
grep -qF 'addprofile: could not write "tav.profiles": QORBHOME is not set' out err || fail "no QORBHOME: $(cat out err)"
[ "$rc" -ne 0 ] || fail "no QORBHOME: the batch went on"

# An unknown profile: its message; under -xrnflow the batch fails.
set +e
printf 'publishprofile Nope\necho after\n' | ui -xrnflow -model model.sym >out 2>err
rc=$?
set -e
grep -q 'Profile name "Nope" does not exist\. Publish failed\.' err || fail "unknown profile: $(cat err)"
[ "$rc" -ne 0 ] || fail "-xrnflow went on after a failed publish"
echo "publish_console: ok"
