# Pattern: one Supply node whose maximum and cost are reported in kg.
addperiod <name> "P1"
addnode <type> "Supply" <name> "S" <x> 10 <y> 10
addlabeltonode <node> "S" <name> "Supplier" <max> "Max" <cost> "Cost" <uom> "Unit=uom:kg"
