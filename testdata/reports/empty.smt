# Pattern without a node.
addperiod <name> "P1"
