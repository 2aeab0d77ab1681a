#!/bin/bash
# tav::model errors as a script sees them: unknown packages, publish option pairs and their order,
# message type words and argument counts.
set -u
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
data="$TAV_TESTDATA_DIR/connector/translator"
mkdir -p "$work/out"

cat > "$work/errors.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
foreach command {
    {tav::model refresh -packages {supplier} {$data/packages} {$work/out}}
    {tav::model publish -gzip -csv {$work/out} {$data/packages}}
    {tav::model publish -csv -gzip {$work/out} {$data/packages}}
    {tav::model enableLogging Trace 0}
    {tav::model enableLogging trace}
    {tav::model loggingLevel warning}
    {tav::model logToFile 1 2}
    {tav::model refresh {$data/packages}}
    {tav::model frobnicate}
} {
    catch {eval \$command} message
    puts \$message
}
TCL
"$bin/TavConnector" "$work/errors.tcl" -log "$work/c.log" > "$work/stdout" 2>&1 || fail "script failed"
expected='tav::model: invalid package: "supplier"
tav::model: Invalid publish options: cannot use both <-csv> and <-gzip> option.
tav::model: wrong # args: should be tav::model publish ?-gzip? ?-csv? ?-packages packageList? outputDirectory inputDirectory
tav::model: Unknown message type: Trace. Use one of [error, warning, trace]
tav::model: wrong # args: should be tav::model enableLogging messageType enable
tav::model: wrong # args: should be tav::model loggingLevel messageType level
tav::model: wrong # args: should be tav::model logToFile enable
tav::model: wrong # args: should be tav::model refresh ?-packages packageList? ?-gzip? inputDirectory outputDirectory ?-mgr managerFile? ?-uomRev?
tav::model: bad sub-command "frobnicate": must be enableLogging, logToFile, loggingLevel, publish, or refresh
Exiting Connector...'
[ "$(cat "$work/stdout")" = "$expected" ] || { diff <(echo "$expected") "$work/stdout"; fail "messages differ"; }
# The unknown package ran nothing, not even the root step.
[ -z "$(ls "$work/out")" ] || fail "files written: $(ls "$work/out")"
grep -q "Calling translator" "$work/c.log" && fail "a flow ran"
grep -qx "Error(1): Invalid publish options: cannot use both <-csv> and <-gzip> option." "$work/c.log" \
    || fail "publish option error not logged"
echo "ok"
