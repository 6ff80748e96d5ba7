# Installing into a prefix gives the standard layout, and the program runs from there with
# the prefix read-only: the installed catalogue, templates and home page, the desktop
# entry, metainfo, manual page, icons and page type, and nothing written below the prefix.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/install_checks.sh"
[ -n "${DISPLAY:-}" ] || fail "needs a display (run under xvfb-run)"
prefix=$WORK/prefix
cmake --install "$BUILD" --prefix "$prefix" >"$WORK/install.log" || fail "cmake --install failed: $(cat "$WORK/install.log")"
check_installed "$prefix"
echo "install: ok"
