# Shared set-up for the end-to-end tests: a private home, data, documents and runtime
# folder per test, so no test touches the user's files or a running launcher.
set -euo pipefail
PELMORA=$1
FIXTURES=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME=$WORK/home XDG_DATA_HOME=$WORK/data XDG_DOCUMENTS_DIR=$WORK/home/Documents
export XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK/run XDG_STATE_HOME=$WORK/state
# No installed applications but those a test puts there: a first start imports them.
export XDG_DATA_DIRS=$WORK/share
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_DIRS" && chmod 700 "$XDG_RUNTIME_DIR"
# Options that keep boxes away in a headless run: no update check, no graphics warning.
write_options() {
  mkdir -p "$XDG_DATA_HOME/Pelmora"
  sed "s|@PAGE_FOLDER@|${1:-}|" "$FIXTURES/cli/options.xml" > "$XDG_DATA_HOME/Pelmora/options.xml"
}
fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits up to 5 seconds for the process to end; its exit status in $ended.
ended_within_5s() {
  for _ in $(seq 50); do
    if ! kill -0 "$1" 2>/dev/null; then
      set +e; wait "$1"; ended=$?; set -e
      return 0
    fi
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  return 1
}
