# Inventory build targets, one tuple per storage node and period: the planned storage level.
# The connector reads f1 period, f2 branch, f3 target, f4 item; the columns follow the label order.
# Storage integration ids read ST^DC^<branch>^<item>^<storage type>.
addperiod <name> "P1"
addnode <type> "Storage" <name> "S" <x> 10 <y> 10
addlabeltonode <node> "S" <period> "f1 Period" <integrationId> "f2 Branch=IntgIdSeg:3" <storage> "f3 Target" <name> "f4 Item=IntgIdSeg:4"
