#!/usr/bin/env bash
# run_TAV_Publish in a scratch installation: the shipped start scripts over stand-in tav_ui and
# TavConnector that record what reaches them. The full run, the argument forms, the failures.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/cli_common.sh"
# Folder listings (here and in the stand-ins) in byte order.
export LC_ALL=C
publish="$bin/run_TAV_Publish"
shipped="$TAV_SOURCE_DIR/tools/runpublish/start"
usage='For BLV only: 
Usage: run_TAV_Publish.exe -xrn <install root> <type> <planId> <sym file> <input XML path> <publish output path>
For ZIRQ or Stock publish: 
Usage: run_TAV_Publish.exe -xrn <install root> <type> <planId> <sym file> <input XML path> <publish output path> [-gzip] <scenarioName> <package> 
For persisting customized model only: 
Usage: run_TAV_Publish.exe -xrn <install root> <type> <planId> <sym file>
'

check() {  # check <label> <condition...>
    local label=$1
    shift
    if ! "$@"; then
        echo "FAIL $label: $*"
        failures=$((failures + 1))
    fi
}

# expect_text <label> <file> <expected text>: the whole file must equal the text.
expect_text() {
    if [[ ! -f "$2" ]]; then
        echo "FAIL $1: $2 missing"
        failures=$((failures + 1))
    elif [[ "$(cat "$2"; echo .)" != "$3." ]]; then
        echo "FAIL $1: $2 differs"
        printf '%s' "$3" | diff - "$2" | head -10
        failures=$((failures + 1))
    fi
}

# fresh: a new installation ROOT with IN and OUT folders; the stand-ins record into REC.
fresh() {
    rm -rf "$work/r"
    ROOT="$work/r/inst"
    REC="$work/r/rec"
    IN="$work/r/in \$[x]"
    OUT="$work/r/pub out"
    mkdir -p "$ROOT/start" "$ROOT/bin" "$REC" "$IN" "$OUT"
    cp "$shipped/run_tav_tavcon.bat" "$shipped/run_tav_connector.bat" "$ROOT/start/"
    cat >"$ROOT/bin/tav_ui" <<'SH'
#!/bin/sh
# Stand-in tav_ui: records its words, its input and the folders as it found them, talks on both
# channels and writes the publish file the test names.
printf '%s\n' "$*" >"$STANDIN_RECORD/tav_ui.args"
cat >"$STANDIN_RECORD/tav_ui.in"
ls "$STANDIN_OUT" >"$STANDIN_RECORD/tav_ui.out.ls"
ls "$STANDIN_IN" >"$STANDIN_RECORD/tav_ui.in.ls"
echo "tav_ui output"
echo "tav_ui error" >&2
if [ -n "$STANDIN_PUBLISH" ]; then echo "<fresh/>" >"$STANDIN_OUT/$STANDIN_PUBLISH"; fi
exit "${STANDIN_TAV_STATUS:-0}"
SH
    cat >"$ROOT/bin/TavConnector" <<'SH'
#!/bin/sh
# Stand-in TavConnector: records its words and its input, talks on both channels.
printf '%s\n' "$*" >"$STANDIN_RECORD/connector.args"
cat >"$STANDIN_RECORD/connector.in"
echo "connector output"
echo "connector error" >&2
exit "${STANDIN_CONNECTOR_STATUS:-0}"
SH
    chmod +x "$ROOT/bin/tav_ui" "$ROOT/bin/TavConnector"
    export STANDIN_RECORD="$REC" STANDIN_OUT="$OUT" STANDIN_IN="$IN" STANDIN_PUBLISH=TavProductionForecast.xml
    export STANDIN_TAV_STATUS=0 STANDIN_CONNECTOR_STATUS=0
}

publish_run() { run /dev/null "$publish" "$@"; }
# folder_words "WORDS": the words into the array words, the words IN and OUT replaced by the folders.
folder_words() {
    local x
    read -r -a words <<<"$1"
    for x in "${!words[@]}"; do
        [[ ${words[x]} == IN ]] && words[x]=$IN
        [[ ${words[x]} == OUT ]] && words[x]=$OUT
    done
    return 0
}

# --- The full run of a connector publish type --------------------------------------------------
fresh
for f in ProductionForecast.csv ProductionForecast.xml.gz TavProductionForecast.xml Keep.csv; do
    echo stale >"$OUT/$f"
done
echo stale >"$IN/TavProductionForecast.xml"
echo "earlier run" >"$OUT/qorb.log"
publish_run -xrn "$ROOT" TAV 7 models/m.sym "$IN" "$OUT" Base ProductionForecast
expect_status full 0
expect_file "full out" out ""
expect_file "full err" err ""
# The stale files were gone before tav_ui ran; the other files stayed.
expect_text "full: out folder seen by tav_ui" "$REC/tav_ui.out.ls" $'Keep.csv\nqorb.log\ntav_server_publish.txt\n'
expect_text "full: in folder seen by tav_ui" "$REC/tav_ui.in.ls" ""
expect_text "full: tav_ui words" "$REC/tav_ui.args" $'-xrnflow\n'
tav_script=$'symloadfile "models/m.sym"\npublishprofile "Release Production Forecast" -nosc\n'
expect_text "full: tav script" "$OUT/tav_server_publish.txt" "$tav_script"
expect_text "full: tav_ui input" "$REC/tav_ui.in" "$tav_script"
expect_text "full: copied publish file" "$IN/TavProductionForecast.xml" $'<fresh/>\n'
tcl="package require Tav; tav::model publish  -packages ProductionForecast {$OUT} {$IN}"$'\n'
expect_text "full: connector script" "$OUT/connector_server_publish.txt" "$tcl"
expect_text "full: connector input" "$REC/connector.in" "$tcl"
expect_text "full: connector words" "$REC/connector.args" $'\n'
expect_text "full: qorb.log" "$OUT/qorb.log" $'earlier run\ntav_ui output\ntav_ui error\n'
expect_text "full: integration.log" "$OUT/integration.log" $'connector output\nconnector error\n'

# A second run appends to both logs and writes the scripts anew.
publish_run -xrn "$ROOT" TAV 7 other.sym "$IN" "$OUT" Base ProductionForecast
expect_status again 0
expect_text "again: tav script" "$OUT/tav_server_publish.txt" \
    $'symloadfile "other.sym"\npublishprofile "Release Production Forecast" -nosc\n'
expect_text "again: qorb.log" "$OUT/qorb.log" $'earlier run\ntav_ui output\ntav_ui error\ntav_ui output\ntav_ui error\n'
expect_text "again: integration.log" "$OUT/integration.log" \
    $'connector output\nconnector error\nconnector output\nconnector error\n'

# --- Forms that touch nothing ------------------------------------------------------------------
# label | expected stdout (usage or empty line) | status | words after the program name
forms=(
    "no words|empty|0|"
    "-XRN|empty|0|-XRN|ROOT|TAV|7|m.sym|IN|OUT"
    "xrn|empty|0|xrn|ROOT|TAV|7|m.sym|IN|OUT"
    "6 words|usage|1|-xrn|ROOT|TAV|7|m.sym"
    "7 words|usage|1|-xrn|ROOT|TAV|7|m.sym|IN"
    "9 words TAV|usage|1|-xrn|ROOT|TAV|7|m.sym|IN|OUT|Base"
    "9 words BLV|usage|1|-xrn|ROOT|BLV|7|m.sym|IN|OUT|-gzip"
    "12 words|usage|1|-xrn|ROOT|TAV|7|m.sym|IN|OUT|-gzip|Base|ProductionForecast|more"
    "model with ;|usage|1|-xrn|ROOT|TAV|7|m;rm x.sym|IN|OUT|Base|ProductionForecast"
    "model with quote|usage|1|-xrn|ROOT|CUSTMODEL|7|m\".sym|IN|OUT"
    "model with line end|usage|1|-xrn|ROOT|BLV|7|m"$'\n'"quit.sym|IN|OUT"
    "out with brace|usage|1|-xrn|ROOT|TAV|7|m.sym|IN|OUT}|Base|ProductionForecast"
    "in with brace|usage|1|-xrn|ROOT|ZIRQ|7|m.sym|{IN|OUT|Base"
    "in with line end|usage|1|-xrn|ROOT|ZIRQ|7|m.sym|IN"$'\n'"x|OUT|Base"
    "empty out|usage|1|-xrn|ROOT|BLV|7|m.sym|IN||Base|x"
    "empty in|usage|1|-xrn|ROOT|CUSTMODEL|7|m.sym||OUT"
    "empty root|usage|1|-xrn||BLV|7|m.sym|IN|OUT"
)
for form in "${forms[@]}"; do
    IFS='|' read -r -d '' -a f < <(printf '%s' "$form")
    label=${f[0]} expected=${f[1]} want=${f[2]}
    words=()
    for w in "${f[@]:3}"; do
        w=${w//ROOT/$ROOT}
        w=${w//OUT/$OUT}
        words+=("${w//IN/$IN}")
    done
    fresh
    echo stale >"$OUT/ProductionForecast.csv"
    echo stale >"$OUT/Keep.csv"
    publish_run "${words[@]}"
    expect_status "$label" "$want"
    if [[ $expected == empty ]]; then expect_file "$label out" out $'\n'; else expect_file "$label out" out "$usage"; fi
    expect_file "$label err" err ""
    ls "$OUT" "$IN" >"$work/listing"
    expect_text "$label: nothing touched" "$work/listing" "$(printf '%s:\n\n%s:\nKeep.csv\nProductionForecast.csv' "$IN" "$OUT")"$'\n'
    check "$label: tav_ui not run" test ! -e "$REC/tav_ui.in"
done

# --- Forms that run ----------------------------------------------------------------------------
# label | publish file tav_ui writes | profile line ("-" none) | Tcl line ("-" no connector step) |
#   words after the program name (ROOT, IN, OUT stand for the folders)
runs=(
    "ZIRQ 9 words gzip|TavSourcingRecommendations.xml|publishprofile \"Release to Dashvane\" -nosc|package require Tav; tav::model publish -csv -packages SourcingRecommendations {OUT} {IN}|-xrn|ROOT|ZIRQ|7|m.sym|IN|OUT|-gzip"
    "ZIRQ 10 words|TavSourcingRecommendations.xml|publishprofile \"Release to Dashvane\" -nosc|package require Tav; tav::model publish -csv -packages SourcingRecommendations {OUT} {IN}|-xrn|ROOT|ZIRQ|7|m.sym|IN|OUT|Base<SPACE>Plan|ProductionForecast"
    "TAV 8 words||publishprofile  -nosc|-|-xrn|ROOT|TAV|7|m.sym|IN|OUT"
    "TAV 10 words gzip||publishprofile  -nosc|-|-xrn|ROOT|TAV|7|m.sym|IN|OUT|-gzip|Base"
    "TAV 10 words sourcing|TavSourcingRecommendations.xml|publishprofile \"Release Sourcing Rules\" -nosc|package require Tav; tav::model publish  -packages SourcingRecommendations {OUT} {IN}|-xrn|ROOT|TAV|7|m.sym|IN|OUT|Base|SourcingRecommendations"
    "TAV 11 words gzip|TavConstrainedForecast.xml|publishprofile \"Release Constrained Forecast\" -nosc|package require Tav; tav::model publish -gzip -packages ConstrainedForecast {OUT} {IN}|-xrn|ROOT|TAV|7|m.sym|IN|OUT|-gzip|Base|ConstrainedForecast"
    "TAV 11 words no gzip|TavProductionForecast.xml|publishprofile \"Release Production Forecast\" -nosc|package require Tav; tav::model publish  -packages ProductionForecast {OUT} {IN}|-xrn|ROOT|TAV|7|m.sym|IN|OUT|Base|ProductionForecast|ignored"
    "lower-case tav||publishprofile  -nosc|-|-xrn|ROOT|tav|7|m.sym|IN|OUT|Base|ProductionForecast"
    "BLV||publishprofile \"Release to Balvane\" -nosc|-|-xrn|ROOT|BLV|7|m.sym|IN|OUT|Base|ProductionForecast"
    "CUSTMODEL||-|-|-xrn|ROOT|CUSTMODEL|7|m.sym|IN|OUT"
)
for form in "${runs[@]}"; do
    IFS='|' read -r -d '' -a f < <(printf '%s' "$form")
    label=${f[0]} file=${f[1]} profile=${f[2]} line=${f[3]}
    fresh
    words=()
    for w in "${f[@]:4}"; do
        w=${w//ROOT/$ROOT}
        w=${w//OUT/$OUT}
        words+=("${w//IN/$IN}")
    done
    line=${line//OUT/$OUT}
    line=${line//\{IN\}/\{$IN\}}
    export STANDIN_PUBLISH=$file
    publish_run "${words[@]}"
    expect_status "$label" 0
    expect_file "$label err" err ""
    script=$'symloadfile "m.sym"\n'
    [[ $profile == - ]] || script+="$profile"$'\n'
    expect_text "$label: tav script" "$OUT/tav_server_publish.txt" "$script"
    expect_text "$label: tav_ui input" "$REC/tav_ui.in" "$script"
    if [[ $line == - ]]; then
        check "$label: no connector script" test ! -e "$OUT/connector_server_publish.txt"
        check "$label: connector not run" test ! -e "$REC/connector.in"
        check "$label: no integration.log" test ! -e "$OUT/integration.log"
    else
        expect_text "$label: connector input" "$REC/connector.in" "$line"$'\n'
        expect_text "$label: copied" "$IN/$file" $'<fresh/>\n'
    fi
done

# The removals by type: which stale files are gone when tav_ui starts.
# label | files in OUT before | files in OUT seen by tav_ui | words after ROOT
removals=(
    "ZIRQ|a.csv SourcingRecommendations.csv TavSourcingRecommendations.xml b.txt|b.txt qorb.log tav_server_publish.txt|ZIRQ 7 m.sym IN OUT Base"
    "BLV|a.csv SourcingRecommendations.csv b.txt|b.txt qorb.log tav_server_publish.txt|BLV 7 m.sym IN OUT"
    "TAV constrained|ConstrainedForecast.xml ConstrainedForecast.xml.gz ConstrainedForecast.csv TavConstrainedForecast.xml|ConstrainedForecast.csv qorb.log tav_server_publish.txt|TAV 7 m.sym IN OUT Base ConstrainedForecast"
    "TAV sourcing|SourcingRecommendations.csv SourcingRecommendations.xml.gz TavSourcingRecommendations.xml x.csv|qorb.log tav_server_publish.txt x.csv|TAV 7 m.sym IN OUT Base SourcingRecommendations"
    "CUSTMODEL|a.csv TavProductionForecast.xml|TavProductionForecast.xml a.csv qorb.log tav_server_publish.txt|CUSTMODEL 7 m.sym IN OUT"
)
for entry in "${removals[@]}"; do
    IFS='|' read -r label before seen rest <<<"$entry"
    fresh
    export STANDIN_PUBLISH=
    for f in $before; do echo stale >"$OUT/$f"; done
    folder_words "$rest"
    publish_run -xrn "$ROOT" "${words[@]}"
    expect_text "removals $label" "$REC/tav_ui.out.ls" "$(printf '%s\n' $seen | LC_ALL=C sort)"$'\n'
done

# A model under refresh/target is copied into OUT first and loaded from publish/target.
fresh
mkdir -p "$work/r/plans/refresh/target" "$work/r/plans/publish/target"
echo "model" >"$work/r/plans/refresh/target/m.sym"
echo stale >"$work/r/plans/publish/target/a.csv"
publish_run -xrn "$ROOT" CUSTMODEL 7 "$work/r/plans/refresh/target/m.sym" "$IN" "$work/r/plans/publish/target"
expect_status "refresh model" 0
expect_text "refresh model: copied" "$work/r/plans/publish/target/m.sym" $'model\n'
expect_text "refresh model: script" "$work/r/plans/publish/target/tav_server_publish.txt" \
    "symloadfile \"$work/r/plans/publish/target/m.sym\""$'\n'
check "refresh model: source kept" test -f "$work/r/plans/refresh/target/m.sym"
check "refresh model: nothing removed" test -f "$work/r/plans/publish/target/a.csv"

# A folder given with backslashes reaches the Tcl line with forward slashes.
fresh
mkdir -p "$work/r/w\\in"
publish_run -xrn "$ROOT" TAV 7 m.sym "$work/r/w\\in" "$OUT" Base ProductionForecast
expect_status backslash 0
expect_text backslash "$REC/connector.in" \
    "package require Tav; tav::model publish  -packages ProductionForecast {$OUT} {$work/r/w/in}"$'\n'

# --- Failures ----------------------------------------------------------------------------------
# tav_ui ends with status 1: status 3, no connector step.
fresh
export STANDIN_TAV_STATUS=1
publish_run -xrn "$ROOT" TAV 7 m.sym "$IN" "$OUT" Base ProductionForecast
expect_status "tav_ui fails" 3
expect_file "tav_ui fails err" err "run_TAV_Publish: $ROOT/start/run_tav_tavcon.bat ended with status 1"$'\n'
check "tav_ui fails: connector not run" test ! -e "$REC/connector.in"
check "tav_ui fails: nothing copied" test ! -e "$IN/TavProductionForecast.xml"

# TavConnector ends with status 1.
fresh
export STANDIN_CONNECTOR_STATUS=1 STANDIN_PUBLISH=TavSourcingRecommendations.xml
publish_run -xrn "$ROOT" ZIRQ 7 m.sym "$IN" "$OUT" Base
expect_status "connector fails" 3
expect_file "connector fails err" err "run_TAV_Publish: $ROOT/start/run_tav_connector.bat ended with status 1"$'\n'

# The publish wrote no file: nothing to copy, no connector run.
fresh
export STANDIN_PUBLISH=
publish_run -xrn "$ROOT" TAV 7 m.sym "$IN" "$OUT" Base ProductionForecast
expect_status "no publish file" 3
expect_file "no publish file err" err "run_TAV_Publish: cannot copy $OUT/TavProductionForecast.xml: no such file"$'\n'
check "no publish file: connector not run" test ! -e "$REC/connector.in"

# The model under refresh/target is missing.
fresh
publish_run -xrn "$ROOT" CUSTMODEL 7 "$work/r/refresh/target/m.sym" "$IN" "$OUT"
expect_status "no model to copy" 3
expect_file "no model to copy err" err "run_TAV_Publish: cannot copy $work/r/refresh/target/m.sym: no such file"$'\n'
check "no model to copy: tav_ui not run" test ! -e "$REC/tav_ui.in"

# A start script that is not there cannot start.
fresh
rm "$ROOT/start/run_tav_connector.bat"
publish_run -xrn "$ROOT" TAV 7 m.sym "$IN" "$OUT" Base ProductionForecast
expect_status "no start script" 3
check "no start script: message" grep -q "^run_TAV_Publish: cannot run $ROOT/start/run_tav_connector.bat: " "$work/err"

# A stand-in that cannot be found by the start script ends it non-zero.
fresh
rm "$ROOT/bin/tav_ui"
publish_run -xrn "$ROOT" BLV 7 m.sym "$IN" "$OUT"
expect_status "no tav_ui" 3
check "no tav_ui: message" grep -q "run_tav_tavcon.bat ended with status 127" "$work/err"

# OUT that does not exist: the tav_ui script cannot be created.
fresh
publish_run -xrn "$ROOT" TAV 7 m.sym "$IN" "$work/r/missing" Base ProductionForecast
expect_status "no out" 2
expect_file "no out err" err "run_TAV_Publish: Failed to open command file $work/r/missing/tav_server_publish.txt"$'\n'
check "no out: tav_ui not run" test ! -e "$REC/tav_ui.in"

# The connector script cannot be created: status 2 after tav_ui ran.
fresh
mkdir "$OUT/connector_server_publish.txt"
publish_run -xrn "$ROOT" TAV 7 m.sym "$IN" "$OUT" Base ProductionForecast
expect_status "connector script" 2
expect_file "connector script err" err "run_TAV_Publish: Failed to open command file $OUT/connector_server_publish.txt"$'\n'
check "connector script: tav_ui ran" test -e "$REC/tav_ui.in"
check "connector script: connector not run" test ! -e "$REC/connector.in"

# The log cannot take the output: tav_ui is not started.
fresh
mkdir "$OUT/qorb.log"
publish_run -xrn "$ROOT" BLV 7 m.sym "$IN" "$OUT"
expect_status "log" 3
check "log: message" grep -q "^run_TAV_Publish: cannot open $OUT/qorb.log: " "$work/err"
check "log: tav_ui not run" test ! -e "$REC/tav_ui.in"

# A log that cannot take the output (a full disk): the step fails with the reason, after its
# child ran, and nothing after it runs.
# label | log linked to /dev/full | expected: connector runs (yes/no) | words after ROOT
full_logs=(
    "tav_ui log|qorb.log|no|BLV 7 m.sym IN OUT"
    "connector log|integration.log|yes|TAV 7 m.sym IN OUT Base ProductionForecast"
)
if [[ -w /dev/full ]]; then
    for entry in "${full_logs[@]}"; do
        IFS='|' read -r label log connector rest <<<"$entry"
        fresh
        ln -s /dev/full "$OUT/$log"
        folder_words "$rest"
        publish_run -xrn "$ROOT" "${words[@]}"
        expect_status "$label" 3
        expect_file "$label err" err "run_TAV_Publish: cannot write $OUT/$log: No space left on device"$'\n'
        check "$label: tav_ui ran" test -e "$REC/tav_ui.in"
        if [[ $connector == yes ]]; then
            check "$label: connector ran" test -e "$REC/connector.in"
        else
            check "$label: connector not run" test ! -e "$REC/connector.in"
        fi
        check "$label: link kept" test -L "$OUT/$log"
    done
fi

# A script file that cannot be written whole (a small full disk, where one can be mounted):
# status 2 with the reason, the earlier script as it was, no temporary file, tav_ui not run.
fresh
if [[ $(id -u) -eq 0 ]] && mount -t tmpfs -o size=16k tmpfs "$OUT" 2>/dev/null; then
    trap 'umount "$OUT" 2>/dev/null; remove_work' EXIT
    echo "earlier script" >"$OUT/tav_server_publish.txt"
    # Every block taken: a new file can be created, but no byte written to it.
    dd if=/dev/zero of="$OUT/filler" bs=1k count=64 2>/dev/null
    publish_run -xrn "$ROOT" CUSTMODEL 7 m.sym "$IN" "$OUT"
    expect_status "full disk script" 2
    expect_file "full disk script err" err \
        "run_TAV_Publish: cannot write $OUT/tav_server_publish.txt: No space left on device"$'\n'
    expect_text "full disk script: earlier script kept" "$OUT/tav_server_publish.txt" $'earlier script\n'
    ls -A "$OUT" >"$work/listing"
    expect_text "full disk script: no other file" "$work/listing" $'filler\ntav_server_publish.txt\n'
    check "full disk script: tav_ui not run" test ! -e "$REC/tav_ui.in"
    umount "$OUT"
else
    echo "no tmpfs to fill: full-disk script case skipped"
fi

# A stale file that cannot be removed (a read-only folder stops only a user other than root).
if [[ $(id -u) -ne 0 ]]; then
    fresh
    echo stale >"$IN/TavProductionForecast.xml"
    chmod a-w "$IN"
    publish_run -xrn "$ROOT" TAV 7 m.sym "$IN" "$OUT" Base ProductionForecast
    chmod u+w "$IN"
    expect_status "stale kept" 3
    check "stale kept: message" grep -q "^run_TAV_Publish: cannot remove $IN/TavProductionForecast.xml" "$work/err"
    check "stale kept: tav_ui not run" test ! -e "$REC/tav_ui.in"
fi

finish
