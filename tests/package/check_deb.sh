#!/usr/bin/env bash
# Checks the Debian package that `make deb` left in BUILD_DIR: its control fields, that it
# holds every program the build installs with its manual page, the guide, the examples, the
# copyright file and the changelog, that lintian finds neither an error nor a warning in it,
# that a plain install of the build leaves the package's own files out, and that what it
# installs works. The package is unpacked with dpkg -x into a temporary root; the vornc found
# there compiles the installed example to the expected text and, when the build has vornsim,
# the vornsim found there runs it with the expected output; the installed Vim files, when vim is
# there, highlight the installed example.
# Usage: check_deb.sh BUILD_DIR
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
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
cpack_setting() { sed -n "s/^set($1 \"\\(.*\\)\")\$/\\1/p" "$build/CPackConfig.cmake"; }
version=$(cpack_setting CPACK_PACKAGE_VERSION)-$(cpack_setting CPACK_DEBIAN_PACKAGE_RELEASE)
[ "$(field Package)" = vornc ] || fail "Package is '$(field Package)', not vornc"
[[ $version = ?*-?* ]] && [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not '$version'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
field Depends | grep -q 'libc6' || fail "Depends lacks libc6: '$(field Depends)'"

# Contents: every program the build installs (the list install.cmake writes) with its page.
dpkg -x "$deb" "$root/pkg"
usr=$root/pkg/usr
doc=$usr/share/doc/vornc
mapfile -t programs <"$build/installed-programs"
[ ${#programs[@]} -gt 0 ] || fail "$build/installed-programs names no program"
files=(share/doc/vornc/README.md share/doc/vornc/LANGUAGE.md share/doc/vornc/EDITORS.md
       share/doc/vornc/examples/hello.bas share/doc/vornc/copyright share/doc/vornc/changelog.Debian.gz
       share/vornc/vornbasic.tmLanguage.json share/vornc/vscode/package.json share/vornc/vscode/extension.js
       share/vornc/vscode/syntaxes/vornbasic.tmLanguage.json)
for vim_dir in vim/vimfiles nvim/site; do
  for kind in syntax ftdetect ftplugin; do files+=("share/$vim_dir/$kind/vornbasic.vim"); done
done
for program in "${programs[@]}"; do
  files+=("bin/$program" "share/man/man1/$program.1.gz")
done
if [ -x "$build/bin/vornsim" ]; then files+=(share/doc/vornc/VORNSIM.md share/doc/vornc/DEBUGGER.md); fi
for file in "${files[@]}"; do
  [ -f "$usr/$file" ] || fail "the package lacks /usr/$file"
done
for program in "$usr"/bin/*; do
  [ -f "$usr/share/man/man1/${program##*/}.1.gz" ] || fail "/usr/bin/${program##*/} has no manual page"
done
"$here/check_man.sh" "$usr"/share/man/man1/* >/dev/null || fail "the installed manual pages do not format cleanly"

# The changelog: the one in the tree, compressed without name and time (so the same text
# always gives the same bytes), its newest entry the package's version.
gzip -9nc "$source_dir/packaging/changelog" | cmp -s - "$doc/changelog.Debian.gz" \
  || fail "changelog.Debian.gz is not packaging/changelog compressed with gzip -9n"
entry=$(gzip -dc "$doc/changelog.Debian.gz" | dpkg-parsechangelog -l - -S Version)
[ "$entry" = "$(field Version)" ] || fail "the changelog's newest entry is of $entry, not of $(field Version)"

# The copyright file carries LICENSE's text as its Expat licence.
sed -n '/^License: Expat$/,$p' "$doc/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' \
  | cmp -s - <(sed -n '/^Permission /,$p' "$source_dir/LICENSE") \
  || fail "the copyright file's licence text is not the text of LICENSE"

# lintian, with the overrides the package ships (each with its reason). It warns when run as
# root, so root hands it a copy of the package as the user nobody.
command -v lintian >/dev/null || fail "lintian is needed (Debian package lintian)"
lint=(lintian --display-info --pedantic --fail-on error,warning)
lint_deb=$deb
if [ "$(id -u)" -eq 0 ]; then
  lint_dir=$(mktemp -d)
  trap 'rm -rf "$root" "$lint_dir"' EXIT
  chmod 755 "$lint_dir"
  install -m 644 "$deb" "$lint_dir/"
  lint_deb=$lint_dir/${deb##*/}
  lint=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$lint_dir" "${lint[@]}")
fi
# From a folder the user nobody may enter: the build's own may be closed to it.
(cd "${lint_dir:-.}" && "${lint[@]}" "$lint_deb") >"$root/lintian" 2>&1 \
  || { cat "$root/lintian" >&2; fail "lintian finds errors or warnings"; }
# What it reports below a warning (info "I:" and pedantic "P:"), for the reader.
sed 's/^/check_deb: lintian: /' "$root/lintian"

# A plain install of the same build holds the programs and the copyright file, but not what
# only the package carries: the Debian changelog and the lintian overrides.
DESTDIR=$root/plain cmake --install "$build" --prefix /usr/local >/dev/null
plain=$root/plain/usr/local
for file in "${files[@]}"; do
  [ "$file" = share/doc/vornc/changelog.Debian.gz ] && continue
  [ -f "$plain/$file" ] || fail "a plain install lacks /usr/local/$file"
done
[ ! -e "$plain/share/doc/vornc/changelog.Debian.gz" ] && [ ! -e "$plain/share/lintian" ] \
  || fail "a plain install holds the package's changelog or its lintian overrides"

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

# The installed Vim files, alone with Vim's own runtime: the installed example is detected as
# VORN BASIC and its first word highlighted as a declaration.
if command -v vim >/dev/null 2>&1; then
  vim -Nu NONE -i NONE -es --cmd "set rtp=$usr/share/vim/vimfiles,\$VIMRUNTIME" \
    --cmd 'filetype plugin on' --cmd 'syntax on' \
    -c "call writefile([&filetype, synIDattr(synID(1, 1, 1), 'name'), v:errmsg], '$work/vim')" \
    -c 'qa!' "$usr/share/doc/vornc/examples/hello.bas" || fail "vim failed on the installed Vim files"
  [ "$(sed -n 1,2p "$work/vim" | tr '\n' ' ')" = "vornbasic vornbasicDeclare " ] \
    || fail "the installed Vim files do not highlight hello.bas: $(tr '\n' ' ' <"$work/vim")"
fi

# The installed target monitor, found by the installed vornasm beside itself, runs the example
# on the bare machine with its lines ended by CR LF.
if [ -x "$usr/bin/vornasm" ] && [ -x "$usr/bin/vornsim" ]; then
  [ -f "$usr/share/vornc/monitor.asm" ] || fail "the package lacks /usr/share/vornc/monitor.asm"
  (cd "$work" && "$usr/bin/vornasm" --monitor hello.asm -o hello.s19) || fail "the installed vornasm --monitor failed"
  (cd "$work" && "$usr/bin/vornsim" --machine acia hello.s19 >acia) || fail "the installed vornsim --machine acia failed"
  cmp -s "$work/acia" <(sed 's/$/\r/' "$here/hello.out") || fail "the installed monitor printed another output than $here/hello.out with CR LF"
fi

# The installed vornopt: the example optimized runs the same, with vornsim and on the bare
# machine behind the target monitor.
if [ -x "$usr/bin/vornopt" ] && [ -x "$usr/bin/vornasm" ] && [ -x "$usr/bin/vornsim" ]; then
  (cd "$work" && "$usr/bin/vornopt" hello.asm hello-opt.asm) || fail "the installed vornopt failed"
  (cd "$work" && "$usr/bin/vornsim" hello-opt.asm >opt) || fail "the installed vornsim failed on the optimized example"
  cmp -s "$work/opt" "$here/hello.out" || fail "the optimized example printed another output than $here/hello.out"
  (cd "$work" && "$usr/bin/vornasm" -O --monitor hello.asm -o hello-opt.s19) || fail "the installed vornasm -O --monitor failed"
  (cd "$work" && "$usr/bin/vornsim" --machine acia hello-opt.s19 >opt-acia) || fail "the optimized example failed on the bare machine"
  cmp -s "$work/opt-acia" <(sed 's/$/\r/' "$here/hello.out") || fail "the optimized example printed another output behind the monitor"
fi

echo "check_deb: $(basename "$deb") holds ${programs[*]} with their manual pages, the docs, the editor files, the copyright file and the changelog; lintian passes it; the installed programs work"
