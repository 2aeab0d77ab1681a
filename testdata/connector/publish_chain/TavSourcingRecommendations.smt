# Sourcing: the flow out of every sourcing controller (purchases, lanes, customer sales) into its
# transport controller, one tuple per period. The connector reads f1 flow, f2 period, f3 origin,
# f4 item, f5 destination kind, f6 destination, f7 transport mode. Sourcing controller integration
# ids read CS^<family>^<origin>^<destination>^<item>[^<mode>]; customer sales carry "Customer" in
# Field 1.
addperiod <name> "P1"
addcommodity <name> "Item" <commodityId> "I"
addnode <type> "ControllerSingle" <name> "C" <x> 10 <y> 10
addnode <type> "Controller" <name> "T" <x> 200 <y> 10
addattach <node> "C" <commodity> "Item" <commodityId> "I" <in> False
addattach <node> "T" <commodity> "Item" <commodityId> "I" <in> True
addarc <commodity> "Item" <commodityId> "I" <from> "C" <to> "T" <name> "a"
addlabeltoarc <arc> "a" <flow> "f1 Flow"
addlabeltonode <node> "C" <period> "f2 Period" <integrationId> "f3 Origin=IntgIdSeg:3" <name> "f4 Item=IntgIdSeg:5" <userDefinedField1> "f5 Kind" <Category> "f6 Destination=IntgIdSeg:4" <userDefinedField2> "f7 Mode=IntgIdSeg:6"
