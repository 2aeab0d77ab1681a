#!/usr/bin/env bash
# The model profile, the lonely-node listing, the menu button commands without a window and the
# interface language, from tav_ui's console.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"
cp "$TAV_TESTDATA_DIR"/script/*.sym .

# 3 Supply and 2 Demand nodes over 4 periods: the class rows and the totals, on standard output.
printf 'symloadfile profile.sym\nmodelprofile n\n' | ui >out 2>err
grep -qx 'Number of Nodes: 5' out || fail "modelprofile: $(cat out)"
grep -qx 'Node                      5 :            0 :           0 :           0' out || fail "Node row: $(cat out)"
grep -Eqx 'Supply                    3 : +[0-9]+ :          60 :          24' out || fail "Supply row: $(cat out)"
grep -Eqx 'Demand                    2 : +[0-9]+ :          40 :          16' out || fail "Demand row: $(cat out)"
grep -Eqx '                         10 : +[0-9]+ :         100 :          40' out || fail "totals: $(cat out)"
grep -q '^Arc ' out && fail "an Arc row without arcs"
grep -q 'Blocksets' out && fail "block sets listed with n"

# With a file name the profile goes there; the arc row appears for a model with an arc.
printf 'symloadfile lonely.sym\nmodelprofile y prof.txt\n' | ui >out 2>/dev/null
[ ! -s out ] || fail "modelprofile with a file wrote to standard output: $(cat out)"
grep -Eqx 'Arc                       1 : +[0-9]+ :           4 :           0' prof.txt || fail "Arc row: $(cat prof.txt)"
grep -qx 'Blocksets and Contained Elements:' prof.txt || fail "block sets missing with y: $(cat prof.txt)"

# A file that cannot be written: the reason, and the profile on standard output instead.
printf 'symloadfile lonely.sym\nmodelprofile y nodir/p.txt\n' | ui >out 2>err
grep -q 'modelprofile: could not write ".*/nodir/p.txt": No such file or directory' err || fail "unwritable profile: $(cat err)"
grep -Eqx 'Arc                       1 : +[0-9]+ :           4 :           0' out || fail "no profile on standard output: $(cat out)"

# Only the unconnected node is listed, into the file and nowhere else.
printf 'symloadfile lonely.sym\nshowlonelynodes lonely.txt\n' | ui >out 2>err
[ "$(cat lonely.txt)" = "$(printf 'S9\tSupply')" ] || fail "showlonelynodes: $(cat lonely.txt)"
[ -z "$(clean err | grep -v '^ui: ')" ] || fail "showlonelynodes wrote to the console: $(cat err)"
printf 'symloadfile lonely.sym\nshowlonelynodes\nshowlonelynodes nodir/x.txt\n' | ui >/dev/null 2>err
grep -q "$(printf 'S9\tSupply')" err || fail "showlonelynodes to the console: $(cat err)"
grep -q 'showlonelynodes: could not write ".*nodir/x.txt": No such file or directory' err || fail "showlonelynodes unopened file: $(cat err)"

# Menu buttons need the main window.
printf 'addmenubutton Run x.mac\nremovemenubutton Run\n' | ui >/dev/null 2>err
grep -q '^\[TAV 12\.2\] Cannot add menu button with no UI\.$' err || fail "addmenubutton: $(cat err)"
grep -q '^\[TAV 12\.2\] Cannot remove menu button with no UI\.$' err || fail "removemenubutton: $(cat err)"

# The language choice is saved for a supported name only.
mkdir -p inst/i18n
printf 'French, fr\n' >inst/i18n/supported_languages.ini
printf 'setlanguage Klingon\n' | QORBHOME="$work/inst" ui >/dev/null 2>&1
[ ! -e inst/i18n/languageSet.txt ] || fail "an unknown language was saved"
printf 'setlanguage French\nsetlanguage\n' | QORBHOME="$work/inst" ui >/dev/null 2>&1
[ "$(cat inst/i18n/languageSet.txt)" = 'French, fr' ] || fail "languageSet.txt: $(cat inst/i18n/languageSet.txt)"
echo "model_listings: ok"
