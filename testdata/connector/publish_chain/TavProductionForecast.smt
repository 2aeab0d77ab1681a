# Production forecast, one tuple per batch node and period: the planned production of the routing's
# item. The connector reads f1 quantity, f2 period, f3 branch, f4 item in bucket groups of one tuple
# per period. Batch integration ids read BA^MF^<branch>^<routing>^<item>.
addperiod <name> "P1"
addnode <type> "Batch" <name> "B" <x> 10 <y> 10
addlabeltonode <node> "B" <flow> "f1 Quantity" <period> "f2 Period" <integrationId> "f3 Branch=IntgIdSeg:3" <name> "f4 Item=IntgIdSeg:5"
