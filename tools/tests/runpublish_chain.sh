#!/bin/bash
# run_TAV_Publish with the real programs of a scratch installation (cmake --install): TavConnector
# refreshes the sample extract through the installed start script ("package require Tav"), tav_ui
# solves it, and the driver publishes the "Release Sourcing Rules" profile and passes the solution
# through the connector; the sourcing publication must hold the solved recommendations. With the
# connector's start script broken the driver fails with status 3.
# Argument: the cmake program.
set -u
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cmake_command=$1
data="$TAV_TESTDATA_DIR/connector/translator"
chain="$TAV_TESTDATA_DIR/connector/publish_chain"
private_home
unset TCLLIBPATH
export TAV_NO_PANIC_SAVE=1 QORBHOME="$work/qorb"
root="$work/root"
"$cmake_command" --install "$TAV_BUILD_DIR" --prefix "$root" > "$work/install.log" 2>&1 \
    || fail "install: $(cat "$work/install.log")"
for f in bin/tav_ui bin/TavConnector bin/run_TAV_Publish bin/TAVConnector.cdx bin/pkgIndex.tcl \
         start/run_tav_tavcon.bat start/run_tav_connector.bat; do
    [ -e "$root/$f" ] || fail "not installed: $f"
done
# The site's connector configuration, in the installation's meta-data folder.
# As on the ERP side: the solved model under refresh/target, published from publish/target.
pub="$work/publish/target"
mkdir -p "$root/meta" "$QORBHOME/logs" "$work/in" "$pub" "$work/model" "$work/refresh/target"
cp "$data/meta/"* "$root/meta/"
cp "$data/packages/"* "$work/in/"
printf 'addprofile <profileName> "Release Sourcing Rules" <profileDescription> "Sourcing" <outputFile> "%s" <scriptFile> "" <export> "No" <externalProfileName> "" <smartGraph> "%s"\n' \
    "$pub/TavSourcingRecommendations.xml" "$chain/TavSourcingRecommendations.smt" > "$QORBHOME/tav.profiles"

# 1. The refresh through the start script, reading its script from standard input.
printf 'package require Tav\ntav::model refresh {%s} {%s} -mgr currency.mgr\n' "$work/in" "$work/model" |
    (cd "$work" && "$root/start/run_tav_connector.bat") > "$work/refresh.out" 2>&1 \
    || fail "refresh: $(cat "$work/refresh.out")"
[ -s "$work/model/model.imp" ] || fail "no model file: $(ls "$work/model")"

# 2. Solved with the plan's lines (plan id 42, a broker purchase in the first week) and saved.
cat "$work/model/model.imp" "$chain/plan.imp" > "$work/plan.imp"
printf 'symloadfile %s\nsolve\nsymsave %s\n' "$work/plan.imp" "$work/refresh/target/solved.sym" |
    (cd "$work" && "$root/start/run_tav_tavcon.bat") > "$work/solve.out" 2>&1 || fail "solve: $(cat "$work/solve.out")"
grep -q 'Total cost   = ' "$work/solve.out" || fail "no solve: $(cat "$work/solve.out")"

# 3. The driver copies the model into the publish folder and loads it there; the profile publishes
#    the solution XML beside it, the connector turns that into the ERP file.
publish() {
    "$root/bin/run_TAV_Publish" -xrn "$root" TAV 42 "$work/refresh/target/solved.sym" "$work/in" "$pub" " " \
        SourcingRecommendations \
        > "$work/publish.out" 2>&1
    status=$?
}
publish
[ "$status" -eq 0 ] || fail "driver status $status: $(cat "$work/publish.out") $(cat "$pub/integration.log")"
[ -s "$work/in/TavSourcingRecommendations.xml" ] || fail "solution XML not copied: $(ls "$work/in")"
out="$pub/sourcingRecommendation.xml"
[ -s "$out" ] || fail "no publication: $(ls "$pub")"
if command -v xmllint > /dev/null; then xmllint --noout "$out" || fail "publication is not well-formed"; fi
grep -q "^Error(" "$pub/integration.log" && fail "connector errors: $(grep "^Error(" "$pub/integration.log")"
grep -qx '<planName>42</planName>' "$out" || fail "plan name: $(grep planName "$out")"

# The publication's detail lines read "origin destination item start available rank type mode".
awk '/^<sourcingRecommendationDetail>/ { inside = 1; head = ""; next }
     /^<\/sourcingRecommendationDetail>/ { inside = 0; next }
     !inside { next }
     /^<bucket / { match($0, /startDate="[^"]*"/); date = substr($0, RSTART + 11, 10); values = ""; next }
     /^<\/bucket>/ { print origin, destination, item, date, values, type, mode; next }
     {
        tag = $0; sub(/^</, "", tag); sub(/>.*/, "", tag)
        value = $0; sub(/^<[A-Za-z]+>/, "", value); sub(/<\/[A-Za-z]+>$/, "", value)
        if (value == "") value = "-"
        if (tag == "originCode") origin = value
        else if (tag == "destinationCode") destination = value
        else if (tag == "itemCode") item = value
        else if (tag == "sourcingType") type = value
        else if (tag == "transportModeCode") mode = value
        else if (tag == "available" || tag == "preference") values = values (values == "" ? "" : " ") value
     }' "$out" | sort > "$work/published"
# The solved model's flows out of the sourcing controllers: one line per source, destination, item
# and period that the solve left above zero must be published as available, all others as not.
sourcing_flows "$work/refresh/target/solved.sym" |
    awk '{ split($1, s, "^"); print s[3], s[4], s[5], $2, ($3 + 0 > 0 ? "Yes" : "No") }' | sort > "$work/solved"
[ -s "$work/solved" ] || fail "no sourcing flows in the solved model"
awk '{ print $1, $2, $3, $4, $5 }' "$work/published" > "$work/published_available"
diff "$work/solved" "$work/published_available" > "$work/diff" \
    || fail "published availability differs from the solved flows: $(cat "$work/diff")"
for line in "S1 B1 A9 2009-01-05 Yes 1 Supplier Default" "BROKER B1 A9 2009-01-05 Yes 2 Supplier Default" \
    "B1 C7 A9 2009-01-05 Yes 1 Sale TR"; do
    grep -qx "$line" "$work/published" || fail "no recommendation \"$line\": $(cat "$work/published")"
done
# Both children appended to the logs in the output folder.
grep -q "PublishProfile returns 0" "$QORBHOME/logs/tav.log" || fail "tav_ui log: $(tail -5 "$QORBHOME/logs/tav.log")"
grep -q "ui: no display" "$pub/qorb.log" || fail "tav_ui output not logged"
grep -q "Exiting Connector..." "$pub/integration.log" || fail "connector output not logged"

# 4. A start script that runs the program without the package index: "package require Tav" fails,
#    the connector ends with status 1 and the driver with 3; no publication is left.
cat > "$root/start/run_tav_connector.bat" <<'SH'
#!/bin/sh
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1
exec "$root/bin/TavConnector"
SH
: > "$pub/integration.log"
rm "$out"
publish
[ "$status" -eq 3 ] || fail "broken start script: driver status $status: $(cat "$work/publish.out")"
grep -q "run_tav_connector.bat ended with status 1" "$work/publish.out" || fail "driver message: $(cat "$work/publish.out")"
grep -q "can't find package Tav" "$pub/integration.log" || fail "connector message: $(cat "$pub/integration.log")"
[ ! -e "$out" ] || fail "publication left by the failed run"
echo "ok"
