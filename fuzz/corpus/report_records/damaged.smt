addnode <type> "Supply" <name> "S"
addmatchtonode <node> "S" <name>
addlabeltonode <node>
addnodeextension <node> "S" <labelExt> "ov("
addarcextension <arc>
addreportgroup <group> ""
addreporttogroup <reportname> "$HOME/../x.smt" <group> "G" <active> "true"
