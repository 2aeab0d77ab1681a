#!/bin/sh
# Runs TavConnector of this installation reading its Tcl script from standard input.
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1
exec "$root/bin/TavConnector"
