# Pattern: two unconnected Supply nodes, each reported by name.
addperiod <name> "P1"
addnode <type> "Supply" <name> "A" <x> 10 <y> 10
addnode <type> "Supply" <name> "B" <x> 10 <y> 60
addlabeltonode <node> "A" <name> "First"
addlabeltonode <node> "B" <name> "Second"
