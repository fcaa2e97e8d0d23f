#!/usr/bin/env bash
# Checks the Debian package that `make deb` left in BUILD_DIR: its control fields, that it
# holds the programs, their manual pages, the guide and the examples, and that what it
# installs works. The package is unpacked with dpkg -x into a temporary root; the vornc found
# there compiles the installed example to the expected text and, when the build has vornsim,
# the vornsim found there runs it with the expected output.
# Usage: check_deb.sh BUILD_DIR
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$1

fail() {
  echo "check_deb: $*" >&2
  exit 1
}

shopt -s nullglob
debs=("$build"/vornc_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one vornc_*.deb in $build, found ${#debs[@]}"
deb=${debs[0]}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ "$(field Package)" = vornc ] || fail "Package is '$(field Package)', not vornc"
[ -n "$version" ] && [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not '$version'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
field Depends | grep -q 'libc6' || fail "Depends lacks libc6: '$(field Depends)'"

# Contents.
dpkg -x "$deb" "$root/pkg"
usr=$root/pkg/usr
programs=(vornc vorncheck)
if [ -x "$build/bin/vornsim" ]; then programs+=(vornsim); fi
files=(share/doc/vornc/README.md share/doc/vornc/LANGUAGE.md share/doc/vornc/examples/hello.bas)
for program in "${programs[@]}"; do
  files+=("bin/$program" "share/man/man1/$program.1.gz")
done
if [ -x "$build/bin/vornsim" ]; then files+=(share/doc/vornc/VORNSIM.md); fi
for file in "${files[@]}"; do
  [ -f "$usr/$file" ] || fail "the package lacks /usr/$file"
done
pages=()
for program in "${programs[@]}"; do pages+=("$usr/share/man/man1/$program.1.gz"); done
"$here/check_man.sh" "${pages[@]}" >/dev/null || fail "the installed manual pages do not format cleanly"

# The installed programs on the installed example.
work=$root/work
mkdir "$work"
status=0
(cd "$work" && "$usr/bin/vornc" "$usr/share/doc/vornc/examples/hello.bas" hello.asm >console) || status=$?
[ "$status" -eq 0 ] || fail "the installed vornc exited with $status"
tail -c 21 "$work/console" | cmp -s - <(printf 'Compiling finished.\r\n') || fail "the installed vornc did not finish"
cmp -s "$work/hello.asm" "$here/hello.asm" || fail "the installed vornc wrote another hello.asm than $here/hello.asm"
if [ -x "$usr/bin/vornsim" ]; then
  (cd "$work" && "$usr/bin/vornsim" hello.asm >run) || status=$?
  [ "$status" -eq 0 ] || fail "the installed vornsim exited with $status"
  cmp -s "$work/run" "$here/hello.out" || fail "the installed vornsim printed another output than $here/hello.out"
fi

echo "check_deb: $(basename "$deb") holds ${programs[*]} with their manual pages and the docs; the installed programs work"
