# Pattern: every Supply with its location (outermost block name, else its own name).
addperiod <name> "P1"
addnode <type> "Supply" <name> "S" <x> 10 <y> 10
addlabeltonode <node> "S" <name> "Name" <integrationId> "Loc=location"
