# Pattern: one Supply node whose name and maximum are reported.
addperiod <name> "P1"
addnode <type> "Supply" <name> "S" <x> 10 <y> 10
addlabeltonode <node> "S" <name> "Supplier" <max> "Max"
