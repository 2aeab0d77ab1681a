#!/usr/bin/env bash
# Writes the pictures of the GUI's windows into docs/screens/ (under Xvfb, Qt's xcb platform), from
# the build tree given (default build/). Each GUI part adds its own shot here.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# Absolute: the shots run from a scratch folder.
build=$(cd "${1:-$here/build}" && pwd)
out="$here/docs/screens"
mkdir -p "$out"
command -v xvfb-run >/dev/null || { echo "screenshots: xvfb-run is missing (scripts/setup.sh installs it)" >&2; exit 1; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
shot() { # shot NAME MODEL [OPTIONS...]: the main window on MODEL (its log goes to the scratch folder)
  local name=$1 model=$2
  shift 2
  (cd "$home" && HOME="$home" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
    "$build/bin/tav_gui_screenshot" "$@" "$model" "$out/$name.png" >/dev/null 2>&1) ||
    { echo "screenshots: $name failed" >&2; exit 1; }
  echo "screenshots: $out/$name.png"
}
shot main-window "$here/testdata/example.sym"
shot network-display "$here/testdata/example.sym" --fit-select "Blast Furnace"
shot layout "$here/testdata/example.sym" --layout
shot open-model "$here/testdata/example.sym" --open-properties
shot map-view "$here/testdata/example-map.sym" --map
shot map-first-show "$here/testdata/example-map.sym" --map-as-shown
# The map legend over the map, with one key of each symbol.
{ cat "$here/testdata/example-map.sym"
  printf 'addmaplegendkey <symbol> %d <mapnodecolor> "%s" <description> "%s"\n' 0 "RED()" "Mines" 1 "BLUE()" "Steel works" \
    2 "GREEN()" "Depots" 3 "ORANGE()" "Customers" 4 "VIOLET()" "Planned sites"; } >"$home/legend.sym"
shot map-legend "$home/legend.sym" --map-legend
# 10,000 Supply -> Demand pairs on a grid (as bench/displaybench writes them), fitted: the coarse view.
awk 'BEGIN { print "addperiod <name> \"P1\""; print "addcommodity <name> \"Steel\""
  for (i = 0; i < 10000; i++) { x = (i % 50) * 400; y = int(i / 50) * 60
    printf "addnode <type> \"Supply\" <name> \"S%d\" <x> %d <y> %d\n", i, x, y
    printf "addnode <type> \"Demand\" <name> \"D%d\" <x> %d <y> %d\n", i, x + 200, y
    printf "addattach <node> \"S%d\" <commodity> \"Steel\" <in> False\n", i
    printf "addattach <node> \"D%d\" <commodity> \"Steel\" <in> True\n", i
    printf "addarc <commodity> \"Steel\" <from> \"S%d\" <to> \"D%d\" <flow> %d\n", i, i, 1 + i % 17 } }' \
  >"$home/grid.sym"
shot coarse-grid "$home/grid.sym" --fit-select S5025
shot display-commands "$here/testdata/example.sym" --context-menu "Blast Furnace,Depot"
shot menu-hover "$here/testdata/example.sym" --menu "File,Save As..."
shot menu-waiting "$here/testdata/example.sym" --menu "Tools,Commodities..."
shot about "$here/testdata/example.sym" --about
shot message-box "$here/testdata/example.sym" --box "Could not open file \"/data/planning/models/2026/region-north/week-50/supply-plan-with-a-long-name.sym.gz\".  No such file or directory."
shot grid "$here/testdata/example.sym" --grid "Blast Furnace"
shot solve-configure "$here/testdata/example.sym" --solve-configure
shot solver-params "$here/testdata/example.sym" --solver-params
shot solve-summary "$here/testdata/example.sym" --solve-summary
# A larger model so that the "Solving Model" window is up long enough for its picture: 12 periods,
# 3,000 Supply -> Storage -> Demand chains.
awk 'BEGIN { for (p = 1; p <= 12; p++) printf "addperiod <name> \"P%d\"\n", p; print "addcommodity <name> \"Steel\""
  for (i = 0; i < 3000; i++) { x = (i % 60) * 300; y = int(i / 60) * 60
    printf "addnode <type> \"Supply\" <name> \"S%d\" <x> %d <y> %d <max> %d <cost> %d\n", i, x, y, 50 + i % 40, 10 + i % 7
    printf "addnode <type> \"Storage\" <name> \"W%d\" <x> %d <y> %d <storagemax> 80\n", i, x + 100, y
    printf "addnode <type> \"Demand\" <name> \"D%d\" <x> %d <y> %d <min> %d <max> %d <cost> -90\n", i, x + 200, y, 20 + i % 11, 70
    printf "addattach <node> \"S%d\" <commodity> \"Steel\" <in> False\n", i
    printf "addattach <node> \"W%d\" <commodity> \"Steel\" <in> True\n", i
    printf "addattach <node> \"W%d\" <commodity> \"Steel\" <in> False\n", i
    printf "addattach <node> \"D%d\" <commodity> \"Steel\" <in> True\n", i
    printf "addarc <commodity> \"Steel\" <from> \"S%d\" <to> \"W%d\" <cost> 2\n", i, i
    printf "addarc <commodity> \"Steel\" <from> \"W%d\" <to> \"D%d\" <cost> 3\n", i, i } }' \
  >"$home/larger.sym"
shot solving-model "$home/larger.sym" --solving-model
shot query-single "$here/testdata/example.sym" --query-single "Ore Mine,Coke Plant,Depot"
shot model-tree "$here/testdata/example-tree.sym" --tree
shot tree-reports "$here/testdata/example-tree.sym" --tree-reports
shot tree-actions "$here/testdata/example-tree.sym" --tree-menu Relining
shot sets "$here/testdata/example-tree.sym" --sets
shot views "$here/testdata/example-tree.sym" --views
shot find-replace "$here/testdata/example.sym" --find-replace
shot view-options "$here/testdata/example.sym" --view-options
shot query-windows "$here/testdata/example.sym" --query-windows "Ore Mine,Coke Plant"
# The bar chart of an arc's flows over twelve weeks against its min and max: green within them,
# yellow below, red above, the bounds as marks over each bar.
awk 'BEGIN { for (p = 1; p <= 12; p++) printf "addperiod <name> \"Week %d\"\n", p
  print "addroot <precision> 2"
  print "addcommodity <name> \"Steel\""
  print "addnode <type> \"Supply\" <name> \"Mill\" <x> 50 <y> 50"
  print "addnode <type> \"Demand\" <name> \"Customer\" <x> 300 <y> 50"
  print "addattach <node> \"Mill\" <commodity> \"Steel\" <in> False"
  print "addattach <node> \"Customer\" <commodity> \"Steel\" <in> True"
  print "addarc <commodity> \"Steel\" <from> \"Mill\" <to> \"Customer\" <min> 50 <max> 100"
  split("80 95 120 60 30 75 110 90 45 70 100 85", flow, " ")
  for (p = 1; p <= 12; p++)
    printf "addarc <commodity> \"Steel\" <from> \"Mill\" <to> \"Customer\" <period> \"Week %d\" <flow> %d\n", p, flow[p] }' \
  >"$home/barchart.sym"
shot query-barchart "$home/barchart.sym" --bar-chart Mill
shot scenario-dialog "$here/testdata/example-tree.sym" --scenario-dialog
shot event-dialog "$here/testdata/example-tree.sym" --event-dialog
shot replace-results "$here/testdata/example-tree.sym" --replace-results
shot nodes "$here/testdata/example-tree.sym" --nodes
shot periods "$here/testdata/example-tree.sym" --periods
# The KPI page (bar charts, then the polar chart, with the KPI table) and the alerts panel, on a solved
# model with two scenarios' stored KPIs.
shot kpi-bar "$here/testdata/scenario/kpi_alerts.sym" --kpi-bar
shot kpi-polar "$here/testdata/scenario/kpi_alerts.sym" --kpi-polar
# File > Publish... over two profiles the shot writes into its scratch QORBHOME.
shot publish "$here/testdata/example.sym" --publish
shot alerts "$here/testdata/scenario/kpi_alerts.sym" --alerts
# Reference data editors, each opened from its Tools entry.
shot currency "$here/testdata/example.sym" --open "Tools,Currency Table..."
shot risk-registry "$here/testdata/example.sym" --open "Tools,Risk Registry..."
shot commodities "$here/testdata/example.sym" --open "Tools,Commodities..."
shot attach-points "$here/testdata/example.sym" --open "Tools,Node Attach Points..."
# Units of measure: the list, a unit's commodities, a commodity's units and the factor of a new one.
{ echo 'adduom t'; echo 'adduom kg'; echo 'adduom lb'
  sed -e '/^addcommodity <name> "Steel"/s/$/ <planningUom> t/' "$here/testdata/example.sym"
  echo 'adduomtocommodity <commodityName> "Steel" <uom> kg <uomFactor> 1000 <planningFactor> 1'
  echo 'adduomtocommodity <commodityName> "Steel" <uom> lb <uomFactor> 2204.6 <planningFactor> 1'; } >"$home/units.sym"
shot uom-names "$home/units.sym" --open "Tools,Units of Measure..."
shot uom-usage "$home/units.sym" --open "Tools,Units of Measure..." --click kg --click "Associations..."
shot uom-definition "$home/units.sym" --open "Tools,Commodities..." --click "Edit..."
shot uom-factor "$home/units.sym" --open "Tools,Commodities..." --click "Edit..." --click "Add..."
# Commodities and their groups, from the model tree and from Tools > Commodities....
shot commodity-properties "$here/testdata/example-tree.sym" --tree-menu Steel --click Properties
shot commodity-group-properties "$here/testdata/example-tree.sym" --tree-menu Inputs --click Properties
shot add-to-group "$here/testdata/example-tree.sym" --open "Tools,Commodities..." --click Steel --click "Add To Group ..."
# The period dialog's windows.
shot custom-level "$here/testdata/example-tree.sym" --open "Tools,Periods..." --click "Period Groups" --click "Custom Group Level..."
shot fix-unfix "$here/testdata/example-tree.sym" --open "Tools,Periods..." --click "Week 2" --click "Fix/Unfix..."
shot copy-period "$here/testdata/example-tree.sym" --open "Tools,Periods..." --click "Week 2" --click "Copy Selected Data..."
# The node association table with two fields, and the associations of a selected node.
{ cat "$here/testdata/example.sym"
  echo 'addnodefielddef <defname> Region <deftype> String'; echo 'addnodefielddef <defname> Plant <deftype> Numeric'
  echo 'createnodeassociation <field.Region> "North" <field.Plant> 12 <name> "Ore Mine"'
  echo 'createnodeassociation <field.Region> "South" <field.Plant> 7 <name> "Coke Plant"'; } >"$home/assoc.sym"
shot association-table "$home/assoc.sym" --open "Tools,Node Association Table..."
shot associations "$home/assoc.sym" --fit-select "Ore Mine" --open "Query,Manage Associations,Supply..."
# The set dialog's tool and calculator.
shot set-tool "$here/testdata/example-tree.sym" --open "Tools,Sets..." --click "Set Tool..."
shot set-calculator "$here/testdata/example-tree.sym" --open "Tools,Sets..." --click "Calculator..."
# After a solve: the corrections (a depot whose minimum is above its safety stock in two weeks, the
# solve's warning dismissed), the cost breakdown and a constraint found by its number.
{ cat "$here/testdata/example.sym"
  echo 'addnode <type> "Storage" <name> "Depot" <period> "Week 2" <storagemin> 40'
  echo 'addnode <type> "Storage" <name> "Depot" <period> "Week 3" <storagemin> 60'; } >"$home/corrections.sym"
shot corrections-report "$home/corrections.sym" --open "Solve,Solve Now..." --open "Solve,Corrections Report..." --click OK
shot cost-report "$here/testdata/example.sym" --open "Solve,Solve Now..." --open "Solve,Report,Detailed..."
shot lp-finder "$here/testdata/example.sym" --open "Solve,Solve Now..." --open "Edit,Find,Constraint..." --type 5 --click Find
shot heuristics-reset "$here/testdata/example.sym" --open "Edit,Replace,Reset..."
# The solve configuration's option windows: K of N on a model with a CAM set, single sourcing, and the
# batch heuristic's scripts.
shot kofn-options "$here/testdata/kofn/kofn.sym" --open "Solve,Configure..." --click camOptionsButton
shot heuristic-options "$here/testdata/example.sym" --open "Solve,Configure..." --click ssOptionsButton
shot batch-scripts "$here/testdata/heuristics/batch.sym" --open "Solve,Configure..." --click batOptionsButton --click "Advanced..."
shot version-info "$here/testdata/example.sym" --open "Help,About Meridane..." --click "Version Information ..."
# The model tree's property windows: KPI selection, alert tolerances, a report and its group.
shot kpi-selection "$here/testdata/scenario/kpi_alerts.sym" --tree-menu Scenarios --click "KPI Selection"
shot alert-properties "$here/testdata/scenario/kpi_alerts.sym" --tree-menu "Alerts (12)" --click Properties
shot report-properties "$here/testdata/example-tree.sym" --tree-menu "Weekly flows" --click Properties
shot report-group-properties "$here/testdata/example-tree.sym" --tree-menu "Weekly reports" --click Properties
# The scenario dialog's windows, and the unplanned event's options, query summary and query editor.
shot scenario-options "$here/testdata/example-tree.sym" --tree-menu Relining --click "Properties..." --click optionsPB
shot scenario-add-events "$here/testdata/example-tree.sym" --tree-menu Relining --click "Properties..." --click Events --click addEventPB
shot scenario-add-reports "$here/testdata/example-tree.sym" --tree-menu Relining --click "Properties..." --click Reports --click addReportPB
shot event-options "$here/testdata/example-tree.sym" --tree-menu "Port Strike" --click "Properties..." --click "Model Changes" --click mcOptionsPB
shot find-replace-summary "$here/testdata/example-tree.sym" --tree-menu "Port Strike" --click "Properties..." --click "Model Changes" --click "No ore" --click mcEditPB
shot match-change "$here/testdata/example-tree.sym" --tree-menu "Port Strike" --click "Properties..." --click "Model Changes" --click "No ore" --click mcEditPB --click "Edit..."
shot publish-profile "$here/testdata/example.sym" --publish --click "Edit..."
# The map legend's key editor from View > Options..., and the "Expression Error" window of a block
# whose map colour does not parse, as the switch to the map shows it.
shot map-legend-keys "$home/legend.sym" --map --open "View,Options..." --click "Map Options" --click legendPB
sed 's/<mapnodecolor> "BLUE()"/<mapnodecolor> "BLUE(1,"/' "$here/testdata/example-map.sym" >"$home/badcolor.sym"
shot expression-error "$home/badcolor.sym" --map
