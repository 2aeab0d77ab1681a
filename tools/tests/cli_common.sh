# Helpers for the shell-level tool tests: run a program on a file, compare outputs and statuses.
# Sourced by the *_cli.sh scripts; they call `finish` at the end.
set -uo pipefail
# The work folder and its removal come from the shared script test set-up.
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
failures=0

# run <stdin file> <program> <args...>: leaves stdout, stderr and status in $work/out, $work/err, $status.
run() {
    local input=$1
    shift
    "$@" <"$input" >"$work/out" 2>"$work/err"
    status=$?
}

# expect_file <label> <out|err> <expected text>: the whole output must equal the text.
expect_file() {
    printf '%s' "$3" >"$work/expected"
    if ! cmp -s "$work/expected" "$work/$2"; then
        echo "FAIL $1: $2 differs"
        diff "$work/expected" "$work/$2" | head -20
        failures=$((failures + 1))
    fi
}

# expect_status <label> <status>
expect_status() {
    if [[ $status -ne $2 ]]; then
        echo "FAIL $1: status $status, expected $2"
        failures=$((failures + 1))
    fi
}

finish() {
    if [[ $failures -ne 0 ]]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
}
