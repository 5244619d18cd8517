#!/bin/sh
# Installs a build into a temporary prefix and checks the result: the
# program and its libraries are there and resolve their libraries inside the
# prefix, the desktop entry starts the installed program and names an
# installed icon, the udev rules are in place, and the program started
# offscreen from another working directory opens its main dialog, which
# writes its log header there.
#   sh check_install.sh <cmake> <build folder> <bin dir> <lib dir> <version>
set -eu
CMAKE=$1
BUILD=$2
BINDIR=$3
LIBDIR=$4
VERSION=$5

WORK=$(mktemp -d)
PID=
cleanup() {
  if [ -n "$PID" ]; then
    kill "$PID" 2>/dev/null || true
    wait "$PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

PREFIX=$WORK/prefix
"$CMAKE" --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 ||
  { cat "$WORK/install.log"; fail "cmake --install $BUILD"; }

# The program and every library it brings, each resolving all its libraries
# and ours from the prefix (not from the build folder).
PROG=$PREFIX/$BINDIR/tavrotool
[ -x "$PROG" ] || fail "no program $PROG"
for file in "$PROG" "$PREFIX/$LIBDIR/libplugrin.so" "$PREFIX/$LIBDIR/libnetkiln.so" \
            "$PREFIX/$LIBDIR/libairvane.so" "$PREFIX/$LIBDIR/libsocklane.so"; do
  [ -f "$file" ] || fail "not installed: $file"
  deps=$(env -u LD_LIBRARY_PATH ldd "$file") || fail "ldd $file"
  if echo "$deps" | grep -q "not found"; then
    echo "$deps" >&2
    fail "missing libraries of $file"
  fi
  for lib in $(echo "$deps" | sed -n 's/.*lib\(plugrin\|netkiln\|airvane\|socklane\)\.so => \([^ ]*\) .*/\2/p'); do
    [ "$(realpath "$lib")" = "$(realpath "$PREFIX/$LIBDIR")/$(basename "$lib")" ] ||
      fail "$file takes $lib from outside the prefix"
  done
done

# The desktop menu entry and its icon.
ENTRY=$PREFIX/share/applications/tavrotool.desktop
[ -f "$ENTRY" ] || fail "no desktop entry $ENTRY"
grep -qx "Exec=\"$PROG\"" "$ENTRY" || fail "the entry does not start $PROG"
grep -qx "Icon=tavrotool" "$ENTRY" || fail "the entry names no icon tavrotool"
[ -f "$PREFIX/share/icons/hicolor/128x128/apps/tavrotool.png" ] || fail "no icon"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$ENTRY" || fail "desktop-file-validate $ENTRY"
fi

# The udev rules for device access.
cmp -s "$(dirname "$0")/../../resources/udev/70-tavrotool.rules" "$PREFIX/lib/udev/rules.d/70-tavrotool.rules" ||
  fail "the udev rules are not installed"

# Started from another working directory: the main dialog is shown once it
# has written its log header (with the installed file's version) there.
RUN=$WORK/run
mkdir "$RUN"
cd "$RUN"
env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen "$PROG" >"$WORK/program.out" 2>&1 &
PID=$!
i=0
until grep -q "ERROR LOG : Tool - Ver $VERSION" error.log 2>/dev/null; do
  if ! kill -0 "$PID" 2>/dev/null; then
    cat "$WORK/program.out" >&2
    fail "the installed program ended before its main dialog showed"
  fi
  i=$((i + 1))
  [ $i -le 600 ] || { cat "$WORK/program.out" >&2; fail "no main dialog within 60 s"; }
  sleep 0.1
done
kill -0 "$PID" 2>/dev/null || fail "the installed program ended with its main dialog"
echo "installed into $PREFIX: program, libraries, desktop entry and icon; main dialog shown"
