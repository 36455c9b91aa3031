#!/usr/bin/env bash
# Builds the three Debian packages from a build folder, unpacks them into a
# scratch root and checks what each holds and depends on; then builds a small
# C program against the root, with pkg-config and with find_package, and runs it.
# debian_packages.sh BUILD SCRATCH CPACK CMAKE CC VERSION [SANITIZE_FLAGS]
set -euo pipefail
build=$1 scratch=$2 cpack=$3 cmake=$4 cc=$5 version=$6 san=${7:-}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$scratch"
mkdir -p "$scratch/out" "$scratch/root"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
arch=$(dpkg --print-architecture)
lib=$scratch/out/librfidlink5_${version}_$arch.deb
dev=$scratch/out/librfidlink-dev_${version}_$arch.deb
tools=$scratch/out/rfidlink-tools_${version}_$arch.deb
for deb in "$lib" "$dev" "$tools"; do
  [ -f "$deb" ] || { ls "$scratch/out"; fail "missing $(basename "$deb")"; }
  dpkg-deb -x "$deb" "$scratch/root"
done

# What each package holds.
contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
expect() { # PACKAGE PATTERN...: each pattern matches a file of the package
  local deb=$1; shift
  local list; list=$(contents "$deb")
  for pattern in "$@"; do
    grep -qE "^$pattern\$" <<<"$list" || { echo "$list"; fail "$(basename "$deb") lacks $pattern"; }
  done
}
refuse() { # PACKAGE PATTERN: no file of the package matches
  if contents "$1" | grep -qE "^$2\$"; then fail "$(basename "$1") holds $2"; fi
}
multiarch='/usr/lib/[^/]+' # a regular expression, matched by expect and refuse
expect "$lib" "($multiarch|/usr/lib)/librfidlink\.so\.5" "($multiarch|/usr/lib)/librfidlink\.so\.$version"
refuse "$lib" ".*/librfidlink\.so"
refuse "$lib" "/usr/include/.*"
expect "$dev" "/usr/include/rfidlink/rfidlink\.h" "/usr/include/rfidlink/legacy\.h" \
  "($multiarch|/usr/lib)/librfidlink\.so" "($multiarch|/usr/lib)/pkgconfig/rfidlink\.pc" \
  "($multiarch|/usr/lib)/cmake/rfidlink/rfidlinkConfig\.cmake" \
  "($multiarch|/usr/lib)/cmake/rfidlink/rfidlinkTargets\.cmake"
refuse "$dev" ".*/librfidlink\.so\.5.*"
if [ -d "$build/docs/man/man3" ]; then
  expect "$dev" "/usr/share/man/man3/RFID_ConnectA\.3(\.gz)?" "/usr/share/man/man3/rfidlink_connection\.3(\.gz)?"
fi
expect "$tools" "/usr/bin/rfidlink" "/usr/bin/rfidlink-sim" \
  "/usr/share/man/man1/rfidlink\.1(\.gz)?" "/usr/share/man/man1/rfidlink-sim\.1(\.gz)?"
refuse "$tools" ".*/librfidlink\.so.*"

# Names and dependencies.
field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$lib" Package)" = librfidlink5 ] || fail "library package name"
[ "$(field "$dev" Package)" = librfidlink-dev ] || fail "development package name"
[ "$(field "$tools" Package)" = rfidlink-tools ] || fail "tools package name"
dpkg-deb -I "$lib" >"$scratch/lib.info"
grep -qE '^ Depends:.*libc6' "$scratch/lib.info" || { cat "$scratch/lib.info"; fail "librfidlink5 lacks its shared library dependencies"; }
field "$dev" Depends | grep -qF "librfidlink5 (= $version)" || fail "librfidlink-dev does not depend on librfidlink5 (= $version)"
field "$tools" Depends | grep -qF "librfidlink5" || fail "rfidlink-tools does not depend on librfidlink5"
field "$tools" Depends | grep -qF "libc6" || fail "rfidlink-tools lacks its shared library dependencies"
soname=$(objdump -p "$(find "$scratch/root" -name 'librfidlink.so.5' | head -n1)" | awk '/SONAME/ {print $2}')
[ "$soname" = librfidlink.so.5 ] || fail "SONAME is '$soname'"

# A consumer against the unpacked root. The library directory is the one the
# package put it in (multiarch or not).
libdir=$(dirname "$(find "$scratch/root" -name 'librfidlink.so' | head -n1)")
export LD_LIBRARY_PATH=$libdir
export ASAN_OPTIONS=detect_leaks=0
# pkg-config: the .pc file's prefix follows the file, so the sysroot must not be added again.
flags=$(PKG_CONFIG_SYSROOT_DIR=$scratch/root PKG_CONFIG_PATH=$libdir/pkgconfig PKG_CONFIG_LIBDIR=$libdir/pkgconfig \
  pkg-config --cflags --libs rfidlink)
include=$(grep -oE -- '-I[^ ]+' <<<"$flags" | head -n1 | cut -c3-)
[ "$(realpath "$include")" = "$(realpath "$scratch/root/usr/include")" ] || fail "pkg-config gives '$flags'"
# shellcheck disable=SC2086 # the flags are words
"$cc" -std=c99 -Wall -Wextra -Werror $san "$here/consumer/consumer.c" $flags -o "$scratch/pc-consumer"
[ "$("$scratch/pc-consumer")" = "librfidlink 5.2.0.10" ] || fail "pkg-config consumer printed '$("$scratch/pc-consumer")'"
# find_package, with the CMake package files of the root.
"$cmake" -S "$here/consumer" -B "$scratch/cmake-build" -DCMAKE_PREFIX_PATH="$scratch/root/usr" \
  -DCMAKE_C_COMPILER="$cc" "-DCMAKE_C_FLAGS=$san" "-DCMAKE_EXE_LINKER_FLAGS=$san" >"$scratch/cmake.log" 2>&1 ||
  { cat "$scratch/cmake.log"; fail "find_package consumer configure"; }
"$cmake" --build "$scratch/cmake-build" >>"$scratch/cmake.log" 2>&1 || { cat "$scratch/cmake.log"; fail "find_package consumer build"; }
[ "$("$scratch/cmake-build/consumer")" = "librfidlink 5.2.0.10" ] || fail "find_package consumer"
rm -rf "$scratch"
echo "ok"
