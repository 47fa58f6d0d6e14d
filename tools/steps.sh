# Sourced by the tools' scripts. step CMD...: runs one set-up or build step
# with its output kept aside; when it fails, prints the failing command and
# the last 50 lines of its output on standard error and ends the script
# with the command's status.
step() {
  local log status
  log=$(mktemp "${TMPDIR:-/tmp}/dov-step-XXXXXX")
  # A list, so that a caller's set -e lets the report below be printed.
  "$@" >"$log" 2>&1 && status=0 || status=$?
  if [ $status -ne 0 ]; then
    echo "$(basename "$0"): '$*' failed (status $status); its last 50 lines:" >&2
    tail -n 50 "$log" >&2
    rm -f "$log"
    exit $status
  fi
  rm -f "$log"
}
