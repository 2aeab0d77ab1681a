# Package index of TavConnector, installed beside the program: "package require Tav" loads the
# program's static package "Tav" (and "Kef" likewise). Unless the script set them first, the
# command descriptors are read from this folder and the connector configuration from "meta" in
# the installation root (this folder's parent).
package ifneeded Tav 1.0 [list apply {{dir} {
    namespace eval ::tav {}
    if {![info exists ::tav::library]} {
        set ::tav::library [file normalize $dir]
    }
    if {![info exists ::tav::metaDataDir]} {
        set ::tav::metaDataDir [file normalize [file join $dir .. meta]]
    }
    load {} Tav
    package provide Tav 1.0
}} $dir]
package ifneeded Kef 1.0 {load {} Kef; package provide Kef 1.0}
