#!/bin/bash
# Writes that fail: refreshes (plain and "-gzip") and publishes (XML and CSV) whose output is a
# link to /dev/full fail with "Could not write: <path>: No space left on device" and leave no other
# file; with a file size limit (a disk that fills while a refresh writes) the earlier model file
# stays whole and no temporary file is left.
set -u
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
data="$TAV_TESTDATA_DIR/connector/translator"
pub="$TAV_TESTDATA_DIR/connector/publish"
[ -c /dev/full ] || { echo "no /dev/full: skipped"; exit 0; }
mkdir -p "$work/in"
cp "$data"/packages/* "$pub"/*.xml "$work/in/"

# run NAME TCL: one tav::model call; its result ("done" or "error: ...") in $result.
run() {
    local name=$1
    cat > "$work/$name.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
if {[catch {$2} m]} { puts "error: \$m" } else { puts done }
TCL
    (cd "$work" && "$bin/TavConnector" "$work/$name.tcl" -log "$work/$name.log") > "$work/$name.out" 2>&1
    result=$(head -n 1 "$work/$name.out")
}

# Case table: name, the file linked to /dev/full, the call.
cases=(
    "refresh|commodity.imp|tav::model refresh -packages {Commodity} {$work/in} {OUT}"
    "refresh_gzip|commodity.imp.gz|tav::model refresh -packages {Commodity} -gzip {$work/in} {OUT}"
    "refresh_all|model.imp|tav::model refresh {$work/in} {OUT} -mgr currency.mgr"
    "publish_xml|productionForecast.xml|tav::model publish -packages {ProductionForecast} {OUT} {$work/in}"
    "publish_gzip|productionForecast.xml.gz|tav::model publish -gzip -packages {ProductionForecast} {OUT} {$work/in}"
    "publish_csv|sourcingRecommendation.csv|tav::model publish -csv -packages {SourcingRecommendations} {OUT} {$work/in}"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name file call <<< "$case"
    out="$work/$name"
    mkdir -p "$out"
    ln -s /dev/full "$out/$file"
    run "$name" "${call//OUT/$out}"
    [ "$result" = "error: tav::model: Could not write: $out/$file: No space left on device" ] ||
        fail "$name: $(cat "$work/$name.out")"
    [ "$(ls -A "$out")" = "$file" ] || fail "$name: files left: $(ls -A "$out")"
    [ -L "$out/$file" ] && [ -c /dev/full ] || fail "$name: the link was replaced"
done

# A disk that fills up: a complete refresh first, then the same refresh with a file size limit
# (SIGXFSZ ignored, so a write past the limit fails as on a full disk).
mkdir -p "$work/limited"
run whole "tav::model refresh {$work/in} {$work/limited} -mgr currency.mgr"
[ "$result" = done ] || fail "whole refresh: $(cat "$work/whole.out")"
cp "$work/limited/model.imp" "$work/model.before"
size=$(stat -c %s "$work/limited/model.imp")
[ "$size" -gt 4096 ] || fail "model file too small for the test: $size"
cat > "$work/limited.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
if {[catch {tav::model refresh {$work/in} {$work/limited} -mgr currency.mgr} m]} { puts "error: \$m" } else { puts done }
TCL
(trap '' XFSZ; ulimit -f $(( size / 1024 / 2 )); cd "$work" && exec "$bin/TavConnector" "$work/limited.tcl" -log "$work/limited.log") \
    > "$work/limited.out" 2>&1
result=$(head -n 1 "$work/limited.out")
[ "$result" = "error: tav::model: Could not write: $work/limited/model.imp: File too large" ] ||
    fail "limited: $(cat "$work/limited.out")"
cmp -s "$work/model.before" "$work/limited/model.imp" || fail "the failed refresh changed the earlier model file"
[ "$(ls -A "$work/limited")" = "model.imp" ] || fail "files left: $(ls -A "$work/limited")"
# The program's own output: the log file ("-log"), the log on standard output (no log file
# named), Tcl's standard output. The call succeeds; what was lost fails the run at its end.
# Case table: name, log path ("-" none; "FULL" a link to /dev/full), standard output ("full" or
# "file"), the script after the load, the expected last line on standard error ("" none), status.
ln -s /dev/full "$work/full.log"
out_cases=(
    "log_file|FULL|file|tav::model refresh -packages {Commodity} {$work/in} {OUT}|Could not write: $work/full.log: No space left on device|1"
    "log_console|-|full|tav::model refresh -packages {Commodity} {$work/in} {OUT}|Could not write: standard output: No space left on device|1"
    "tcl_output|$work/tcl.log|full|fconfigure stdout -buffering full; puts [tav::model refresh -packages {Commodity} {$work/in} {OUT}]|Could not write: standard output: No space left on device|1"
    "log_unopened|$work/missing/x.log|file|tav::model refresh -packages {Commodity} {$work/in} {OUT}||0"
)
for case in "${out_cases[@]}"; do
    IFS='|' read -r name log stdout call message status <<< "$case"
    out="$work/$name"
    mkdir -p "$out"
    printf 'namespace eval tav { variable library {%s}; variable metaDataDir {%s} }\nload {} Tav\n%s\n' \
        "$bin" "$data/meta" "${call//OUT/$out}" > "$work/$name.tcl"
    args=("$work/$name.tcl")
    [ "$log" = FULL ] && log="$work/full.log"
    [ "$log" = - ] || args+=(-log "$log")
    target="$work/$name.stdout"
    [ "$stdout" = full ] && target=/dev/full
    (cd "$work" && exec env -u QORBLOGDIR -u QORBHOME "$bin/TavConnector" "${args[@]}") > "$target" 2> "$work/$name.err"
    rc=$?
    [ "$rc" = "$status" ] || fail "$name: status $rc: $(cat "$work/$name.err")"
    [ "$(tail -n 1 "$work/$name.err")" = "$message" ] || fail "$name: standard error: $(cat "$work/$name.err")"
    # The refresh itself went through: its file is in place, whole.
    [ "$(tail -c 1 "$out/commodity.imp" | od -An -c | tr -d ' ')" = '\n' ] || fail "$name: no whole model file"
done
[ -L "$work/full.log" ] || fail "the log link was replaced"
echo "ok"
