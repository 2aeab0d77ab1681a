#!/usr/bin/env bash
# Fills fuzz/corpus/<target>/ with the seed inputs: files of testdata/ (with the leading byte that
# picks their reader, for the targets that take one) and a few hand-written lines where testdata
# has no files of that kind. Run by hand when testdata changes; the result is kept in the repository.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
t=$here/testdata
c=$here/fuzz/corpus
rm -rf "$c"
mkdir -p "$c"

# seed <target> <name> <first byte in octal or ""> <file>
seed() {
  mkdir -p "$c/$1"
  if [ -n "$3" ]; then { printf "\\$3"; cat "$4"; } > "$c/$1/$2"; else cp "$4" "$c/$1/$2"; fi
}
# line <target> <name> <text (printf format)>
line() { mkdir -p "$c/$1"; printf "$3" > "$c/$1/$2"; }

for f in "$t"/symfile/*.sym "$t"/symfile/*/*.sym "$t"/symfile/save/merge.imp "$t"/tools/model.sym "$t"/match/*.sym; do
  seed symfile "$(basename "$(dirname "$f")")_$(basename "$f")" "" "$f"
done
# Association lines that the table refuses, and the addressed keywords with too few words.
line symfile assoc_refused.sym 'addnodewithassoc <field.R> a <type> Supply\naddnodefielddef <defname> R <deftype> String\naddnodefielddef <defname> D <deftype> Date\naddnode <type> Supply <name> S\ncreatenodeassociation <field.R> x <field.D> 20400101 <name> S\ncreatenodeassociation <field.R> x <field.D> 20400101 <name> S\naddnodefielddef <defname> Late <deftype> Numeric\naddnodewithassoc <field.R> "a b" <field.D> 2020 <type> Supply\naddnodewithassoc <field.R> y <field.D> 20200101 <type> Block\nconnectnodeswithassoc x\ndeletearcwithassoc <fromField.R> x\naddarctousersetwithassoc U P1 <fromField.R> x\naddnodetousersetwithassoc U x\naddnodetosetwithassoc S\ndeletenodeassociation <field.R> q\ndeletenodewithassoc <field.R> x <field.D> 20400101\ndeletenodeassociation <name> S\n'
# The writer against its reader: the models of the command-file tests and of the scenario tests.
for f in "$t"/symfile/*.sym "$t"/symfile/*/*.sym "$t"/match/*.sym "$t"/scenario/*.sym; do
  seed symfile_fixpoint "$(basename "$(dirname "$f")")_$(basename "$f")" "" "$f"
done
# The reader's kept state: the same models.
for f in "$t"/symfile/*.sym "$t"/symfile/*/*.sym "$t"/match/*.sym "$t"/scenario/*.sym; do
  seed symfile_kept "$(basename "$(dirname "$f")")_$(basename "$f")" "" "$f"
done
for f in "$t"/reports/*.smt "$t"/reports/model.sym; do
  seed report_records "$(basename "$f")" "" "$f"
done
line report_records damaged.smt 'addnode <type> "Supply" <name> "S"\naddmatchtonode <node> "S" <name>\naddlabeltonode <node>\naddnodeextension <node> "S" <labelExt> "ov("\naddarcextension <arc>\naddreportgroup <group> ""\naddreporttogroup <reportname> "$HOME/../x.smt" <group> "G" <active> "true"\n'

# update_file: byte 0 bit 0 adds "<type> Supply" to the command; update lines against testdata/match/replacemodel.sym.
line update_file values '\000''\357\273\277<type> Supply <name> S1 <period> P2 <newvalue> <max> 500\n# a comment\n\n<type> Demand <name> D1 <newvalue> <max> =x*2\n<type> Supply <name> "S2 <newvalue> <max> 3\n'
line update_file typed '\001''<name> S1 <newvalue> <max> 1\n<name> S? <phase> P2 <newvalue> <min> 2 <max> 4\n<type> Demand <name> D1 <newvalue> <max> 2\n'
line update_file arcs '\000''<type> Arc <from> SU <to> Proc <commodity> Steel <newvalue> <max> 7\n<type> Batch <name> B1 <newvalue> <sequence> 3\n<type> Supply\n<type> Supply <name> S1 <newvalue> <max> 9\n'

seed symfile_gz model.sym.gz "" "$t/symfile/model.sym.gz"
seed symfile_gz small.sym.gz "" "$t/symfile/small.sym.gz"
seed symfile_gz small.sym "" "$t/symfile/small.sym"

i=0
for e in 'x*2+1' 'SUM(1,2,3)' 'MAX(Demand:-1, 0) / 2' 'a AND b OR c' '1 < 2 XOR 3 >= 4' "'Net Req' * 2" \
         'SUMPERIODS(#Demand, 1, 3)' 'PI() * -x' 'IF(x > 5, 1, 0)' 'Demand:#3+1' '5 %% 3 <> 4'; do
  i=$((i + 1)); line expr "e$i" "\\00$(( i % 2 ))$e"
done

for f in "$t"/console/*.cmd "$t"/console/*.txt; do seed words "$(basename "$f")" "" "$f"; done
line demessage import 'DEIimp1.imp'
line demessage climbs 'DEI../../x'
line demessage unknown 'DEX'
line demessage blank 'DEI imp 2.imp'
line words quotes 'addnode "a b" '"'"'c,d'"'"' `e f` g,h'

line dates us '\003''12/31/2024'
line dates iso '\006''2024-02-29'
line dates stamp '\010''2024/01/05/13/45/00'
line dates month '\011''Jan 05, 2024'
line dates locale '\000''01/05/24'
line dates typed '\377''%%d.%%m.%%Y %%H:%%M\n05.01.2024 13:45'
line dates week '\377''%%Y %%U %%a\n2024 05 Mon'

for f in "$t"/connector/translator/packages/commodity.xml "$t"/connector/translator/bad/commodity_no_items.xml \
         "$t"/connector/foundation/item_extract.xml "$t"/connector/foundation/wrong_root.xml; do
  seed connector_xml "commodity_$(basename "$f")" 001 "$f"
done
seed connector_xml commodity_item_extract.xml.gz 005 "$t/connector/foundation/item_extract.xml.gz"
seed connector_xml commodity_gzip_output.xml 011 "$t/connector/translator/packages/commodity.xml"
seed connector_xml commodityGroup.xml 002 "$t/connector/translator/packages/commodityGroup.xml"
seed connector_xml period.xml 003 "$t/connector/translator/packages/period.xml"
seed connector_xml period_two_of_three.xml 003 "$t/connector/translator/bad/period_two_of_three.xml"
seed connector_xml forecast.xml 020 "$t/connector/translator/packages/forecast.xml"
seed connector_xml storage.xml 021 "$t/connector/translator/packages/storage.xml"
seed connector_xml commodityManufacturing.xml 022 "$t/connector/translator/packages/commodityManufacturing.xml"
seed connector_xml fixedProduction.xml 023 "$t/connector/translator/packages/fixedProduction.xml"
seed connector_xml process.xml 200 "$t/connector/translator/packages/process.xml"
seed connector_xml process_gzip_output.xml 210 "$t/connector/translator/packages/process.xml"
seed connector_xml process_routings.xml 200 "$t/connector/states/process_routings.xml"
line connector_xml process_lot_zero '\200<vopr-extract><operationList><operation><operationCode>OP5</operationCode><resourceSetList><resourceSet><operationBorList><operationBor><bucketList><bucket startDate="2009-01-05"><lotMultiple>0</lotMultiple></bucket></bucketList></operationBor></operationBorList></resourceSet></resourceSetList></operation></operationList></vopr-extract>'
seed connector_xml demand.xml 040 "$t/connector/translator/packages/demand.xml"
for f in "$t"/connector/states/demand_*.xml; do seed connector_xml "$(basename "$f")" 040 "$f"; done
seed connector_xml supply.xml 041 "$t/connector/translator/packages/supply.xml"
for f in "$t"/connector/states/supply*.xml; do seed connector_xml "states_$(basename "$f")" 041 "$f"; done
seed connector_xml transfer.xml 042 "$t/connector/translator/packages/transfer.xml"
for f in "$t"/connector/states/transfer*.xml; do seed connector_xml "states_$(basename "$f")" 042 "$f"; done
seed connector_xml calendar_table.xml 100 "$t/connector/translator/packages/calendar.xml"
seed connector_xml storage_item_prices.xml 101 "$t/connector/translator/packages/storage.xml"
seed connector_xml customer.xml 043 "$t/connector/translator/packages/customer.xml"
seed connector_xml customer_sourcing.xml 060 "$t/connector/translator/packages/customer.xml"
seed connector_xml currency.xml 061 "$t/connector/translator/packages/currency.xml"
seed connector_xml lane.xml 062 "$t/connector/translator/packages/lane.xml"
seed connector_xml purchase.xml 063 "$t/connector/translator/packages/purchase.xml"
seed connector_xml inventory.xml 102 "$t/connector/translator/packages/inventory.xml"
seed connector_xml safety.xml 103 "$t/connector/translator/packages/safety.xml"
seed connector_xml machine.xml 122 "$t/connector/translator/packages/machine.xml"
line connector_xml machine_bad_bucket '\122<vopr-extract><crewList><crew><resourceCode>W1</resourceCode><bucketList><bucket><premiumCapacity>-2</premiumCapacity></bucket></bucketList></crew></crewList></vopr-extract>'
seed connector_xml customer_substitution.xml 123 "$t/connector/translator/packages/customer.xml"
line connector_xml substitution_all_branches '\123<vopr-extract><customerProductSubstitutionList><customerProductSubstitution><itemCode>A9</itemCode><substituteItemCode>A10</substituteItemCode><ratio>2</ratio><bucketList><bucket startDate="2009-01-05"><cost>1</cost><available>Yes</available></bucket></bucketList></customerProductSubstitution></customerProductSubstitutionList></vopr-extract>'
seed connector_xml itemUom.xml 142 "$t/connector/translator/packages/itemUom.xml"
seed connector_xml itemUom_reversed.xml 143 "$t/connector/translator/packages/itemUom.xml"
line connector_xml itemUom_zero '\143<vopr-extract><itemUomList><itemUom><itemCode>A9</itemCode><toUom>Box</toUom><factor>0</factor></itemUom></itemUomList></vopr-extract>'
seed connector_xml root_Default.mgr 000 "$t/connector/translator/meta/Default.mgr"
for f in "$t"/connector/writer/root/*.xml; do seed connector_xml "root_$(basename "$f")" 000 "$f"; done
for f in entity_expansion external_dtd external_entity; do
  seed connector_xml "$f.xml" 001 "$t/connector/foundation/$f.xml"
done
seed connector_xml publish_inventory.xml 300 "$t/connector/publish/TavInventoryBuildTargets.xml"
seed connector_xml publish_production.xml 301 "$t/connector/publish/TavProductionForecast.xml"
seed connector_xml publish_constrained_gzip_output.xml 312 "$t/connector/publish/TavConstrainedForecast.xml"
seed connector_xml publish_sourcing.xml 303 "$t/connector/publish/TavSourcingRecommendations.xml"
seed connector_xml publish_sourcing_csv.xml 323 "$t/connector/publish/TavSourcingRecommendations.xml"
seed connector_xml publish_sourcing_noplan.xml 303 "$t/connector/publish/TavSourcingRecommendations_noplan.xml"

seed connector_config TavConnectorConfig.xml "" "$t/connector/translator/meta/TavConnectorConfig.xml"

line report_list list '# <orig> c.rpt <storageCover> x <storageCoverLocal> y\n  <orig> inv.rpt <storageCover> invCover.rpt <storageCoverLocal> invLocal.rpt\n<orig>  two.rpt <storageCover> a <storageCoverLocal> b\r\n<orig> nolocal.rpt <storageCover> a\n'

for f in "$t"/connector/foundation/*.cdx; do seed cdx "$(basename "$f")" "" "$f"; done

line cdx_words refresh 'refresh\n-packages\nCommodity Period\n-gzip\n/in\n/out\n-mgr\nDefault.mgr\n-uomRev'
line cdx_words publish 'publish\n-gzip\n-packages\nRoot\n/out\n/in'
line cdx_words logging 'enableLogging\ntrace\ntrue'
line cdx_words level 'loggingLevel\nerror\n3'
line cdx_words file 'logToFile\nno'

line trimopt parameters '\000''# comment\nbatch=True\nthreshold=2.5\nsolver=Barrier\nrand num gen seed=42\nmaximum widths in pattern=7\n'
for d in classic large; do
  seed trimopt "${d}_machines" 001 "$t/trimopt/$d/machines.data"
  seed trimopt "${d}_orders" 002 "$t/trimopt/$d/orders.data"
  seed trimopt "${d}_freightRates" 003 "$t/trimopt/$d/freightRates.data"
done

for f in "$t"/tools/*.smart; do
  for b in 0 1 2 3 4; do seed smartstrip "$(basename "$f" .smart)_$b" "00$b" "$f"; done
done

# publish: byte 0 picks the profiles file (0, and 2 with report files swapped through a report
# list), the report list (1) or the smart text for the solution XML writer (3).
seed publish chain_profiles 000 "$t/connector/publish_chain/tav.profiles"
seed publish chain_profiles_cover 002 "$t/connector/publish_chain/tav.profiles"
line publish profiles '\000''# comment\n\n  addprofile <profileName> "P" <profileDescription> "two\\nlines" <outputFile> "out.csv" <scriptFile> "post" <export> "Yes" <externalProfileName> "" <smartGraph> "/r/a.smt" <smartGraph> "b.smt"\naddprofile <profileName> "P"\naddprofile <profileName> "Q" <profileDescription> "unclosed\r\n'
line publish profiles_cover '\002''addprofile <profileName> "C" <profileDescription> "" <outputFile> "c.xml" <scriptFile> "" <export> "No" <externalProfileName> "" <smartGraph> "/r/a.smt" <smartGraph> "a.smt" <smartGraph> "z.smt"\n'
line publish list '\001''# <orig> c.rpt\n  <orig> inv.rpt <storageCover> invCover.rpt <storageCoverLocal> invLocal.rpt\n<orig> "a b.rpt" <storageCover>\r\n<orig> inv.rpt <storageCover> again\n<orig> "unclosed\n'
for f in "$t"/tools/*.smart "$t"/reports/*.smart; do seed publish "smart_$(basename "$f")" 003 "$f"; done
line publish smart_mismatch '\003''FieldNames:A\tB\t\nFieldTypes:String\tNumber\t\nx&<y>\t"1"\t\nonly\t\n'

for b in 0 1 2 3 4 5; do seed symmatch "model_$b" "00$b" "$t/tools/model.sym"; done
seed symmatch units_2 002 "$t/symfile/units/model.sym"

# xml_direct: every connector document without the byte that picks its reader, and the item extract.
mkdir -p "$c/xml_direct"
for f in "$c"/connector_xml/*; do tail -c +2 "$f" > "$c/xml_direct/$(basename "$f")"; done
seed xml_direct item_extract.xml "" "$t/connector/foundation/item_extract.xml"

# grid_paste: clipboard texts of a block, empty and missing cells, and only separators.
line grid_paste block 'a\tb\tc\nd\te\tf\n'
line grid_paste empty_field '1\t\t3\n'
line grid_paste newlines '\n\n'
line grid_paste one_cell '12.5'
line grid_paste ragged 'x\ny\tz\tw\n\tq\n'
line grid_paste tabs_only '\t\t\n'

# map_layer: byte 0 bit 0 picks a shape file (1) or a ".map" text (0).
line map_layer text_none '\000''# outline\nnone\n3 0\n10 50\n12 50\n12 48\n\n2 1\n0 0\n+1 -1\n'
line map_layer text_mercator '\000''mercator\npolygon\n4 Example\n10 50\n12 50\n12 48\n10 48\nline\n0 empty\n'
line map_layer text_damaged '\000''mercator\n2 ok\n10 50\n12 50\n3 short\n10 x\n'
# Shape files: the 100-byte header, then records of a big-endian number and length (16-bit words)
# and the content (type, box, part and point counts, part starts, points).
python3 - "$c/map_layer" <<'PY'
import struct, sys
def record(num, parts, points):
    body = struct.pack('<i4d2i', 5, 0, 0, 0, 0, len(parts), len(points))
    body += b''.join(struct.pack('<i', p) for p in parts)
    body += b''.join(struct.pack('<2d', x, y) for x, y in points)
    return struct.pack('>2i', num, len(body) // 2) + body
def shapefile(records, kind=5):
    body = b''.join(records)
    head = struct.pack('>7i', 9994, 0, 0, 0, 0, 0, (100 + len(body)) // 2) + struct.pack('<2i4d4d', 1000, kind, *([0.0] * 8))
    return head + body
square = [(10, 50), (12, 50), (12, 48), (10, 48), (10, 50)]
null = struct.pack('>2i', 3, 2) + struct.pack('<i', 0)
files = {
    'shape_two': shapefile([record(1, [0], square), record(2, [0, 2], square)]),
    'shape_null': shapefile([null, record(2, [0], square[:3])]),
    'shape_lines': shapefile([record(1, [0], square)], kind=3),
}
for name, data in files.items():
    open(f'{sys.argv[1]}/{name}', 'wb').write(b'\x01' + data)
PY

# drawing: the built-in drawing and texts with aliases, ties, escapes and comments.
seed drawing mapdrawing "" "$here/qb/display/drawing/mapdrawing.txt"
line drawing ties 'viewport Top {\n  group A { d Value 2 alias V Value s Label "a \\"b\\" \\\\c" }\n  edge E { tie Value A/Value g Color 1 0 0.5 pt 0 0 0 pt 1 -1 0 } # end\n  points P { pt 1e3 -2.5 0 }\n  symbol S { text T { s String "x" } }\n}\n'
line drawing damaged 'group G {\n  tie X Missing/Value\n  d N 1x\n'

# lp_resolve: bytes 0-3 the network (chains, maximisation and ranged rows; periods and shared rows;
# seed), then edits of three bytes (what: bits 0-2 the edit, bit 6 the other edits by bits 0-1,
# bit 7 a re-solve after it; where; which value).
python3 - "$c/lp_resolve" <<'PY'
import os, sys
os.makedirs(sys.argv[1], exist_ok=True)
L, U, B, RHS, COST, KEEP, COPY, COL, SOLVE = 0, 1, 2, 3, 4, 5, 6, 7, 0x80
DUPLICATE, STOP, PRIMAL, SENSE = 0x40, 0x41, 0x42, 0x43
def seed(name, head, *edits):
    open(f'{sys.argv[1]}/{name}', 'wb').write(bytes(head) + bytes(b for e in edits for b in e))
# Runs off, back on without limit, forced on above a minimum; the supply's room cut.
seed('bounds_one_period', [0, 0, 1, 2],
     (B | SOLVE, 3, 0), (B, 9, 0), (B | SOLVE, 40, 16), (U | SOLVE, 3, 15), (L | SOLVE, 9, 8),
     (U, 0, 2), (B | SOLVE, 70, 0), (U | SOLVE, 0, 15), (L | SOLVE, 9, 0))
# Two periods, stocks limited together: bounds and demands moved.
seed('two_periods_stock_limit', [20, 1 | 8, 3, 4],
     (U | SOLVE, 11, 5), (RHS | SOLVE, 30, 9), (B, 50, 0), (B | SOLVE, 51, 0), (RHS, 200, 3), (L | SOLVE, 60, 6),
     (U | SOLVE, 50, 15))
# Three periods, the shared rows limits on the flows themselves.
seed('limits_without_supply', [31, 2 | 4, 5, 6],
     (L | SOLVE, 7, 9), (L | SOLVE, 19, 10), (B | SOLVE, 88, 0), (RHS | SOLVE, 255, 10), (U | SOLVE, 7, 15))
# Costs moved (one below zero), a basis kept and copied back as a rejected trial does.
seed('costs_and_bases', [5, 1, 7, 8],
     (KEEP, 0, 0), (COST | SOLVE, 21, 5), (B | SOLVE, 22, 0), (COPY, 0, 0), (COST | SOLVE, 21, 4),
     (COST | SOLVE, 90, 8), (KEEP, 0, 0), (L | SOLVE, 14, 7), (COPY | SOLVE, 0, 0))
# A column added and deleted again, with and without a re-solve between.
seed('columns_added', [12, 1, 9, 10],
     (COL, 5, 3), (B | SOLVE, 17, 0), (COL | SOLVE, 40, 4), (U | SOLVE, 17, 15))
# The problem replaced by a copy, runs stopped early, primal re-solves, equalities made limits.
seed('copies_stops_senses', [40, 1 | 8, 11, 12],
     (B | SOLVE, 23, 0), (DUPLICATE, 0, 0), (U | SOLVE, 23, 15), (B, 31, 0), (STOP, 0, 2), (L | SOLVE, 44, 7),
     (SENSE | SOLVE, 10, 1), (PRIMAL | SOLVE, 0, 0), (B, 60, 0), (STOP, 0, 0), (DUPLICATE | SOLVE, 0, 0),
     (SENSE | SOLVE, 10, 0))
# A maximisation with ranged demand rows: bounds, demands and a range made an equality.
seed('maximise_ranged', [1 | 32 | 64, 2, 13, 14],
     (B | SOLVE, 19, 0), (RHS | SOLVE, 50, 6), (L | SOLVE, 30, 8), (SENSE | SOLVE, 7, 0), (COST | SOLVE, 12, 3),
     (U | SOLVE, 19, 15))
PY
# lp_resolve_parts: the same edits on the chains without their shared rows.
mkdir -p "$c/lp_resolve_parts" && cp "$c"/lp_resolve/* "$c/lp_resolve_parts/"
