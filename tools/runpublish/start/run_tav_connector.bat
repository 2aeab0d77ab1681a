#!/bin/sh
# Runs TavConnector of this installation reading its Tcl script from standard input. The package
# index beside the program lets the script's "package require Tav" load the connector with this
# installation's descriptors and configuration folder; a failing script ends with status 1.
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1
TCLLIBPATH="{$root/bin}${TCLLIBPATH:+ $TCLLIBPATH}"
export TCLLIBPATH
exec "$root/bin/TavConnector"
