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

# A Tcl error ends the program with status 1 and runs nothing after it, whether the script comes
# from a file or from a pipe or file on standard input (as the publish driver's start script feeds it).
printf 'puts before\nerror boom\nputs after\n' > "$work/failing.tcl"
for how in file pipe redirect; do
    case $how in
        file) out=$("$bin/TavConnector" "$work/failing.tcl" 2> "$work/err"); status=$? ;;
        pipe) out=$(cat "$work/failing.tcl" | "$bin/TavConnector" 2> "$work/err"); status=$? ;;
        redirect) out=$("$bin/TavConnector" -log "$work/r.log" < "$work/failing.tcl" 2> "$work/err"); status=$? ;;
    esac
    [ "$status" -eq 1 ] || fail "$how: status $status"
    [ "$out" = before ] || fail "$how: output $out"
    grep -q '^boom$' "$work/err" || fail "$how: error text: $(cat "$work/err")"
done
# "package require Tav" through the package index beside the program: the library folder is the
# program's, the configuration folder "meta" beside it unless the script named one.
out=$(printf 'package require Tav\nputs $tav::library\nputs $tav::metaDataDir\n' | TCLLIBPATH="$bin" "$bin/TavConnector")
[ "$out" = "$bin
$(cd "$bin/.." && pwd)/meta
Exiting Connector..." ] || fail "package index: $out"
out=$(printf 'namespace eval tav { variable metaDataDir /site }\nputs [package require Tav]\nputs $tav::metaDataDir\n' |
    TCLLIBPATH="$bin" "$bin/TavConnector")
[ "$(head -n 2 <<< "$out")" = "1.0
/site" ] || fail "package index with a configuration folder: $out"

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
