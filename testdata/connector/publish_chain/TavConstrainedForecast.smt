# Constrained forecast, one tuple per demand node and period: the demand the plan satisfies. The
# connector reads f1 quantity, f2 start, f3 end, f4 kind ("Customer" files the tuple under a
# customer), f5 item, f6 customer or branch. Demand integration ids read DM^<partner>^<item>^Demand;
# customer demand nodes carry "Customer" in Field 1.
addperiod <name> "P1"
addnode <type> "Demand" <name> "D" <x> 10 <y> 10
addlabeltonode <node> "D" <amount> "f1 Quantity" <period> "f2 Start" <Category> "f3 End=periodEnd" <userDefinedField1> "f4 Kind" <name> "f5 Item=IntgIdSeg:3" <integrationId> "f6 Partner=IntgIdSeg:2"
