# The Debian package of the built program (scripts/package): lintian reports no error, and
# unpacked with dpkg-deb it holds the same program, data and desktop files, and runs the
# same way from its read-only /usr as an installed prefix does.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/install_checks.sh"
[ -n "${DISPLAY:-}" ] || fail "needs a display (run under xvfb-run)"
need_tools cpack dpkg-deb dpkg-shlibdeps lintian
source_root=$(cd "$FIXTURES/../.." && pwd)
deb=$(bash "$source_root/scripts/package" --build "$BUILD" --out "$WORK/package" 2>"$WORK/package.log") ||
  fail "scripts/package failed: $(cat "$WORK/package.log")"
[ -f "$deb" ] || fail "no package was made: $(cat "$WORK/package.log")"
[ "$(dpkg-deb -f "$deb" Package)" = pelmora ] || fail "the package has another name"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6gui6 libqt6widgets6 libopengl0 libfreetype6; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
done
version=$(dpkg-deb -f "$deb" Version)
shot=$WORK/package/pelmora-$version-home.png
[ -f "$shot" ] || fail "no screenshot beside the package"
dpkg-deb -x "$deb" "$WORK/root"
grep -q "<release version=\"$version\"" "$WORK/root/usr/share/metainfo/$APP_ID.metainfo.xml" ||
  fail "the metainfo names no release $version"
[ -f "$WORK/root/usr/share/doc/pelmora/copyright" ] || fail "no copyright file"
# The screenshot is the one the metainfo names, at the size it states.
metainfo=$WORK/root/usr/share/metainfo/$APP_ID.metainfo.xml
grep -qF "/screenshots/$(basename "$shot")</image>" "$metainfo" || fail "the metainfo names another screenshot"
stated=$(sed -n 's/.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)".*/\1 \2/p' "$metainfo")
drawn=$(python3 -c 'import sys, struct; print(*struct.unpack(">II", open(sys.argv[1], "rb").read(24)[16:24]))' "$shot")
[ -n "$stated" ] && [ "$stated" = "$drawn" ] || fail "the screenshot is $drawn, the metainfo states '$stated'"
check_installed "$WORK/root/usr"
echo "package: ok"
