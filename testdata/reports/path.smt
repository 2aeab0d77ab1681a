# Pattern: a Supply feeding a Demand over an arc; the supply's location and the arc's maximum.
addperiod <name> "P1"
addcommodity <name> "Steel" <commodityId> "ST"
addnode <type> "Supply" <name> "S" <x> 10 <y> 10
addnode <type> "Demand" <name> "D" <x> 200 <y> 10
addattach <node> "S" <commodity> "Steel" <commodityId> "ST" <in> False
addattach <node> "D" <commodity> "Steel" <commodityId> "ST" <in> True
addarc <commodity> "Steel" <commodityId> "ST" <from> "S" <to> "D" <name> "a"
addlabeltonode <node> "S" <name> "From"
addlabeltonode <node> "D" <name> "Dem"
addlabeltoarc <arc> "a" <max> "ArcMax"
