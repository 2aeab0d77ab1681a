addnode <type> "Supply" <name> "S3"V
addnodetoset "East" "S3"
blockset "East"
unblocksets
addperiod <name> 1
addperiod <name> 0
addnodetoset "East"n