# Shared set-up for the shell-level tests (tav_add_script_test): a private work folder removed on
# exit, the failure report, and the ways the tests run tav_ui. Sourced, never run; each test keeps
# its own `set` options.

bin="$TAV_BUILD_DIR/bin"
# Console tests run headless: "ui" finds no display and the console goes on. The line it writes
# depends on whether the GUI is built in.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
UI_NO_GUI_LINE='ui: no graphical user interface in this build; the console goes on'
if [ "${TAV_UI_HAS_GUI:-0}" = 1 ]; then
  UI_LINE='ui: no display to show the user interface on; the console goes on'
else
  UI_LINE=$UI_NO_GUI_LINE
fi
UI="$bin/tav_ui"
work=$(mktemp -d)
# u+w first: a test may leave read-only files or folders behind.
remove_work() { chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"; }
trap remove_work EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Tests that may start a crash save or read settings get a home of their own.
private_home() {
  export HOME="$work/home"
  mkdir -p "$HOME"
}

# ui ARGS...: tav_ui with its log in the work folder.
ui() { "$UI" -log "$work/t.log" "$@"; }

# ui_status INPUT ARGS...: tav_ui (as ui) reading INPUT (backslash escapes such as \n expanded);
# leaves the exit status in $rc instead of ending the test on it.
ui_status() {
  local input=$1 had_e=
  shift
  [[ $- == *e* ]] && had_e=1
  set +e
  printf '%b' "$input" | ui "$@"
  rc=$?
  [ -z "$had_e" ] || set -e
}

# clean [FILE...]: console output without the prompts, which share their line with the next output.
clean() { sed 's/\[TAV 12\.2\] //g' "$@"; }

# stable FILE: a saved model without the header lines that change from one save to the next.
stable() { grep -v -e '^##CreationDate:' -e '^##Title:' "$1"; }
# stable_here FILE: as stable, and without the default reports path, which starts as the folder the
# program runs in and so differs between runs in different folders.
stable_here() { stable "$1" | grep -v -e '^addroot <defaultReportsPath> '; }

# ui_load_check SAVED FILE...: tav_ui loads the command files concatenated in the given order
# ("symloadfile") and saves the model as SAVED ("symsave"); fails on any error line and on every
# warning.
ui_load_check() {
  local saved=$1
  shift
  cat "$@" > "$work/ui_load.sym"
  printf 'symloadfile %s\nsymsave %s\n' "$work/ui_load.sym" "$saved" \
    | "$UI" -log "$work/ui_load.log" > /dev/null 2>&1 || fail "tav_ui did not load the files"
  grep -E "line [0-9]+ - error" "$work/ui_load.log" && fail "error lines while loading"
  grep -E "line [0-9]+ - warning" "$work/ui_load.log" && fail "unexpected warnings while loading"
  [ -s "$saved" ] || fail "tav_ui saved no model"
}

# sourcing_flows SOLVED: the flows out of the sourcing controllers ("CS^DC_..." integration ids) of a
# solved model, one line "integration-id period flow" per arc bucket that has a flow.
sourcing_flows() {
  awk '/^addarc / {
      from = ""; period = ""; flow = ""
      for (i = 2; i < NF; i++) {
        if ($i == "<fromId>") from = $(i + 1)
        else if ($i == "<period>") period = $(i + 1)
        else if ($i == "<flow>") flow = $(i + 1)
      }
      gsub(/"/, "", from); gsub(/"/, "", period)
      if (from ~ /^CS\^DC_/ && flow != "") print from, period, flow
    }' "$1"
}
