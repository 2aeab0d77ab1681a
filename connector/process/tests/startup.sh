#!/bin/bash
# TavConnector start-up: "-log" only as the second-to-last argument, the start-up file name, the
# static packages "Kef" and "Tav", and the exit line.
set -u
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"

cat > "$work/args.tcl" <<'TCL'
puts "argv=$argv"
puts "rc=$tcl_rcFileName"
TCL
out=$("$bin/TavConnector" "$work/args.tcl" a -log "$work/a.log")
[ "$out" = "argv=a
rc=~/tavconnectorrc.tcl" ] || fail "words after -log reached Tcl: $out"
out=$("$bin/TavConnector" "$work/args.tcl" -log x y)
[ "$(head -n 1 <<< "$out")" = "argv=-log x y" ] || fail "-log elsewhere was taken: $out"
# The single word "-log" is left to Tcl (whose shell keeps a word starting with "-" in argv).
out=$(echo 'puts "argv=$argv"' | "$bin/TavConnector" -log)
[ "$out" = "argv=-log" ] || fail "lone -log: $out"

# Loading only Kef prints nothing at exit; each load of Tav registers one more exit line (Tcl
# loads a package once per interpreter, so the second load goes into a child interpreter).
cat > "$work/kef.tcl" <<'TCL'
load {} Kef
puts loaded
TCL
[ "$("$bin/TavConnector" "$work/kef.tcl")" = "loaded" ] || fail "Kef load"
cat > "$work/twice.tcl" <<TCL
namespace eval tav { variable library {$bin} }
load {} Tav
interp create child
load {} Tav child
puts [info commands ::tav::model]
TCL
[ "$("$bin/TavConnector" "$work/twice.tcl" -log "$work/t.log")" = "::tav::model
Exiting Connector...
Exiting Connector..." ] || fail "two loads"

# Without tav::library the load fails with the framework's message and no exit line follows.
cat > "$work/nolib.tcl" <<'TCL'
catch {load {} Tav} message
puts $message
TCL
[ "$("$bin/TavConnector" "$work/nolib.tcl")" = "initialization failed: variable tav::library is undefined" ] \
    || fail "undefined tav::library"
cat > "$work/nocdx.tcl" <<TCL
namespace eval tav { variable library {$work} }
catch {load {} Tav} message
puts \$message
TCL
[ "$("$bin/TavConnector" "$work/nocdx.tcl")" = "command definition file \"$work/TAVConnector.cdx\" missing." ] \
    || fail "missing descriptor"

# With only "-log <path>" the shell reads commands from standard input.
out=$(echo 'puts [expr {6 * 7}]' | "$bin/TavConnector" -log "$work/i.log")
[ "$out" = "42" ] || fail "interactive shell: $out"

# An interactive shell (a terminal on standard input) sources ~/tavconnectorrc.tcl first.
if command -v script > /dev/null; then
    mkdir -p "$work/home"
    echo 'puts "rc sourced"' > "$work/home/tavconnectorrc.tcl"
    out=$(echo exit | HOME="$work/home" script -qec "'$bin/TavConnector' -log '$work/rc.log'" /dev/null)
    grep -q "rc sourced" <<< "$out" || fail "start-up file not sourced: $out"
fi
echo "ok"
