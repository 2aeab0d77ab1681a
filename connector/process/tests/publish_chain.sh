#!/bin/bash
# From a refresh to the ERP publications: TavConnector refreshes the sample extract, tav_ui loads
# and solves the model (with a plan id) and publishes the profile of testdata/connector/publish_chain,
# whose four report queries write the solution XML of the four publish packages beside the model;
# TavConnector publishes all four from it. The build targets, production, constrained forecast and
# sourcing ranks are checked against the solved model that tav_ui saved. Without a plan id the
# sourcing publication takes the form without one.
set -u
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
data="$TAV_TESTDATA_DIR/connector/translator"
chain="$TAV_TESTDATA_DIR/connector/publish_chain"
private_home
export TAV_NO_PANIC_SAVE=1
export QORBHOME="$work/qorb" PUBLISH_CHAIN_REPORTS="$chain" PUBLISH_CHAIN_OUT="$work/noplan"
mkdir -p "$work/model" "$work/in" "$work/out" "$work/noplan" "$work/noplan_out" "$QORBHOME"
cp "$chain/tav.profiles" "$QORBHOME/"
cp "$data"/packages/* "$work/in/"
cp "$data"/packages/* "$work/noplan/"

# connector NAME TCL: one Tcl line in a TavConnector process of its own; "done" or "error: ..." in
# NAME.out, the connector log in NAME.log.
connector() {
    local name=$1
    cat > "$work/$name.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
if {[catch {$2} m]} { puts "error: \$m" } else { puts done }
TCL
    (cd "$work" && "$bin/TavConnector" "$work/$name.tcl" -log "$work/$name.log") > "$work/$name.out" 2>&1
    grep -qx done "$work/$name.out" || fail "$name: $(cat "$work/$name.out")"
    grep "^Error(" "$work/$name.log" && fail "$name logged errors"
}

# console NAME LINES...: tav_ui reads the lines; fails on error lines of a model load.
console() {
    local name=$1
    shift
    printf '%s\n' "$@" | (cd "$work" && "$UI" -log "$work/$name.log") > "$work/$name.out" 2>&1 \
        || fail "$name: tav_ui failed: $(cat "$work/$name.out")"
    grep -E "line [0-9]+ - error" "$work/$name.log" && fail "$name: error lines while loading"
    grep -q 'PublishProfile returns 0' "$work/$name.log" || fail "$name: publish failed: $(grep -i publish "$work/$name.log")"
}

# 1. A refresh of the sample extract, with the plan's lines after it: a plan id and a broker
#    purchase in the first week, so that two suppliers share a destination in one period.
connector refresh "tav::model refresh {$data/packages} {$work/model} -mgr currency.mgr"
cat "$work/model/model.imp" "$chain/plan.imp" > "$work/in/plan.imp"

# 2. Solved, published and saved: with a plan id and no window the solution XML lands beside the
#    model file (saving first would move it), one document per report query.
console publish "symloadfile $work/in/plan.imp" solve 'publishprofile "ERP publications" -nosc' "symsave $work/solved.sym"
grep -q 'Total cost   = ' "$work/publish.out" || fail "no solve: $(cat "$work/publish.out")"
# The refresh is of a currency model that gives the base amounts only: they price the solve.
grep -q 'Real cost    = 0.000000' "$work/publish.out" && fail "the supplies' costs were lost: $(grep -i cost "$work/publish.out")"
for r in InventoryBuildTargets ProductionForecast ConstrainedForecast SourcingRecommendations; do
    xml="$work/in/Tav$r.xml"
    [ -s "$xml" ] || fail "no solution XML Tav$r.xml: $(ls "$work/in")"
    if command -v xmllint > /dev/null; then xmllint --noout "$xml" || fail "Tav$r.xml is not well-formed"; fi
    grep -qx '<planId>42</planId>' "$xml" || fail "plan id of Tav$r.xml: $(grep -A1 '<planId>' "$xml")"
done
ls "$work/in" | grep -q _Temp && fail "temporary files left: $(ls "$work/in")"
[ "$(grep -c '<tuple>' "$work/in/TavSourcingRecommendations.xml")" -eq 9 ] || fail "sourcing tuples: $(cat "$work/in/TavSourcingRecommendations.xml")"
grep -q '<numberOfFields>7</numberOfFields>' "$work/in/TavSourcingRecommendations.xml" || fail "sourcing field count"

# 3. All four packages from the solution XML.
connector publish "tav::model publish -packages {InventoryBuildTargets ProductionForecast ConstrainedForecast SourcingRecommendations} {$work/out} {$work/in}"
for f in inventoryBuildTarget.xml productionForecast.xml constrainedForecast.xml sourcingRecommendation.xml; do
    [ -s "$work/out/$f" ] || fail "no $f: $(ls "$work/out")"
    if command -v xmllint > /dev/null; then xmllint --noout "$work/out/$f" || fail "$f is not well-formed"; fi
done
[ ! -e "$work/out/tempmodel.imp1" ] || fail "scratch file left"

# 4. The publications against the solved model. solved_values TYPE PREFIX FIELD: one line
#    "integration-id period value" per bucket of the nodes of that type whose integration id starts
#    with PREFIX (a node's later bucket lines carry its integration id too).
solved_values() {
    awk -v type="\"$1\"" -v prefix="$2" -v field="<$3>" '
        /^addnode <type> / && $3 == type {
            id = ""; period = ""; value = ""
            for (i = 4; i < NF; i++) {
                if ($i == "<integrationId>") id = $(i + 1)
                else if ($i == "<period>") period = $(i + 1)
                else if ($i == field) value = $(i + 1)
            }
            gsub(/"/, "", id); gsub(/"/, "", period)
            if (index(id, prefix) == 1 && value != "") print id, period, value
        }' "$work/solved.sym"
}
# details FILE DETAIL FIELD...: one line per bucket of each detail record: the named leaf fields of
# the record, the bucket's start date and the bucket's leaf values (in document order).
details() {
    local file=$1 detail=$2
    shift 2
    awk -v detail="$detail" -v names="$*" '
        BEGIN { n = split(names, wanted, " ") }
        $0 == "<" detail ">" { inside = 1; head = ""; line = ""; next }
        $0 == "</" detail ">" { inside = 0; next }
        !inside { next }
        /^<bucket / { match($0, /startDate="[^"]*"/); line = head substr($0, RSTART + 11, 10); next }
        /^<\/bucket>/ { print line; line = ""; next }
        /^<[A-Za-z]+>.*<\/[A-Za-z]+>$/ || /^<[A-Za-z]+><\/[A-Za-z]+>$/ {
            tag = $0; sub(/^</, "", tag); sub(/>.*/, "", tag)
            value = $0; sub(/^<[A-Za-z]+>/, "", value); sub(/<\/[A-Za-z]+>$/, "", value)
            if (value == "") value = "-"
            if (line != "" && tag != "") { line = line " " value; next }
            for (i = 1; i <= n; i++) if (wanted[i] == tag) head = head value " "
        }' "$file"
}
# Inventory build targets: one record per storage bucket, of the storage level the solve left there.
# The detail lines read "item branch target-date target", the storage lines "ST^DC^branch^item^... period level".
awk '/^<inventoryBuildTargetDetail>/ { getline i; getline b; getline d; getline t;
        gsub(/<[^>]*>/, "", i); gsub(/<[^>]*>/, "", b); gsub(/<[^>]*>/, "", d); gsub(/<[^>]*>/, "", t)
        print b, i, substr(d, 1, 10), t + 0 }' "$work/out/inventoryBuildTarget.xml" | sort > "$work/targets"
solved_values Storage ST^DC^ storage | awk '{ split($1, s, "^"); print s[3], s[4], $2, $3 + 0 }' | sort > "$work/levels"
[ -s "$work/levels" ] || fail "no storage levels in the solved model"
diff "$work/levels" "$work/targets" > "$work/diff" || fail "build targets differ from the storage levels: $(cat "$work/diff")"
# Four storage nodes over three weeks, some stock held.
[ "$(wc -l < "$work/targets")" -eq 12 ] || fail "build targets: $(cat "$work/targets")"
awk '$4 > 0 { found = 1 } END { exit !found }' "$work/targets" || fail "no build target above 0"

# Production: the batch flows of the routing's item.
details "$work/out/productionForecast.xml" productionForecastDetail itemCode branchCode | sort > "$work/production"
solved_values Batch BA^MF^ flow | awk '{ split($1, s, "^"); print s[5], s[3], $2, $3 + 0 }' | sort > "$work/batches"
diff "$work/batches" "$work/production" > "$work/diff" || fail "production differs from the batch flows: $(cat "$work/diff")"
[ "$(wc -l < "$work/production")" -eq 3 ] || fail "production: $(cat "$work/production")"
awk '$4 > 0 { found = 1 } END { exit !found }' "$work/production" || fail "no production above 0"

# Constrained forecast: what each demand node received, customers under their customer code.
details "$work/out/constrainedForecast.xml" constrainedForecastDetail itemCode branchCode customerCode \
    > "$work/constrained"
grep -qx 'A9 -1:-1 C7 2009-01-05 5' "$work/constrained" || fail "customer row: $(cat "$work/constrained")"
grep -qx 'A9 B1 -1:-1 2009-01-12 50' "$work/constrained" || fail "branch row: $(cat "$work/constrained")"
[ "$(head -n 1 "$work/constrained" | cut -d' ' -f3)" = C7 ] || fail "customer rows do not come first"
for line in "DM^C7^A9^Demand 2009-01-05 5" "DM^B1^A9^Demand 2009-01-12 50"; do
    solved_values Demand DM^ amount | grep -qx "$line" || fail "the solved model has no \"$line\""
done

# Sourcing: for every source (the sourcing controllers' flows out into their transport controllers),
# destination, item and period, "available" and the rank among the sources of that destination and
# item by flow, ties to the source key that sorts first, as the solved flows give them.
details "$work/out/sourcingRecommendation.xml" sourcingRecommendationDetail originCode destinationCode \
    sourcingType transportModeCode itemCode | awk '{ print $1, $2, $5, $6, $7, $8, $3, $4 }' | sort > "$work/sourcing"
sourcing_flows "$work/solved.sym" > "$work/flows"
[ -s "$work/flows" ] || fail "no sourcing flows in the solved model"
awk '{ split($1, s, "^"); key[NR] = s[3] "^" s[6]; group[NR] = s[4] " " s[5] " " $2
       line[NR] = s[3] " " s[4] " " s[5] " " $2; flow[NR] = $3 + 0 }
     END {
        for (a = 1; a <= NR; a++) {
            rank = 1
            for (b = 1; b <= NR; b++)
                if (b != a && group[b] == group[a] && (flow[b] > flow[a] || (flow[b] == flow[a] && key[b] < key[a])))
                    rank++
            print line[a], (flow[a] > 0 ? "Yes" : "No"), (flow[a] == 0 ? "-" : rank)
        }
     }' "$work/flows" | sort > "$work/ranks"
awk '{ print $1, $2, $3, $4, $5, $6 }' "$work/sourcing" > "$work/published_ranks"
diff "$work/ranks" "$work/published_ranks" > "$work/diff" || fail "sourcing ranks differ from the flows: $(cat "$work/diff")"
# The plan's broker purchase of 3 ranks second to Acme (S1) in the first week; customer demand is met.
for line in "S1 B1 A9 2009-01-05 Yes 1 Supplier Default" "BROKER B1 A9 2009-01-05 Yes 2 Supplier Default" \
    "BROKER B1 A9 2009-01-12 No - Supplier Default" "B1 C7 A9 2009-01-05 Yes 1 Sale TR"; do
    grep -qx "$line" "$work/sourcing" || fail "no sourcing line \"$line\": $(cat "$work/sourcing")"
done
grep -qx '<planName>42</planName>' "$work/out/sourcingRecommendation.xml" || fail "sourcing plan name"

# Without a plan id the profile writes into its own output folder and the sourcing publication takes
# the lane form: the supply plan name as plan name, no preferences (no source here runs on a lane).
sed 's/ <planId> "[^"]*"//' "$chain/plan.imp" | cat "$work/model/model.imp" - > "$work/noplan/model.imp"
console noplan "symloadfile $work/noplan/model.imp" solve 'publishprofile "ERP publications" -nosc'
grep -qx '<planId></planId>' "$work/noplan/TavSourcingRecommendations.xml" || fail "plan id without one: $(cat "$work/noplan/TavSourcingRecommendations.xml")"
connector noplan_publish "tav::model publish -packages {SourcingRecommendations} {$work/noplan_out} {$work/noplan}"
out="$work/noplan_out/sourcingRecommendation.xml"
grep -qx '<planName>Supply S1</planName>' "$out" || fail "plan name without a plan id: $(cat "$out")"
grep -q '<preference>\|<originCode>' "$out" && fail "plan form without a plan id: $(cat "$out")"
echo "ok"
