# Pattern records of every kind: match, label and extension lines of a node and an arc.
addperiod <name> "P1"
addcommodity <name> "Steel" <commodityId> "ST"
addnode <type> "Supply" <name> "S" <x> 10 <y> 10
addnode <type> "Demand" <name> "D" <x> 200 <y> 10
addattach <node> "S" <commodity> "Steel" <commodityId> "ST" <in> False
addattach <node> "D" <commodity> "Steel" <commodityId> "ST" <in> True
addarc <commodity> "Steel" <commodityId> "ST" <from> "S" <to> "D" <name> "a"
addmatchtonode <node> "S" <name> "S*" <max> ">10"
addlabeltonode <node> "S" <name> "Supplier" <fixed> "Fixed" <relaxedconstraint> "Relaxed"
addlabeltoarc <arc> "a" <max> "Max"
addnodeextension <node> "S" <tagExt> "ov(type)" <labelExt> "Kind"
addnodeextension <node> "S" <patternExt> "p2"
addarcextension <arc> "a" <labelExt> "L"
