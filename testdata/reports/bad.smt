# Pattern: a column asking for an override that does not exist.
addperiod <name> "P1"
addnode <type> "Supply" <name> "S" <x> 10 <y> 10
addlabeltonode <node> "S" <name> "Name" <integrationId> "X=foo"
