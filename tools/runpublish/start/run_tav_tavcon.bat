#!/bin/sh
# Runs tav_ui of this installation as a console reading script commands from standard input; a
# failing load or publish ends it with a non-zero status.
root=$(cd "$(dirname "$0")/.." && pwd) || exit 1
exec "$root/bin/tav_ui" -xrnflow
