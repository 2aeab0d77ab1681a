addperiod <name> "P1"
addcommodity <name> "Steel" <commodityId> "ST"
addnode <type> "Supply" <name> "S" <x> 10 <y> 10
addnode <type> "Demand" <name> "D" <x> 200 <y> 10
addattach <node> "S" <commodity> "Steel" <commodityId> "ST" <in> False
addattach <node> "D" <commodity> "Steel" <commodityId> "ST" <in> True
addarc <commodity> "Steel" <commodityId> "ST" <from> "S" <to> "D" <name> "a"
addmatchtoarc <arc> "a" <name> "*"
addlabeltoarc <arc> "a" <commodity> "Comm" <name> "ArcName"
