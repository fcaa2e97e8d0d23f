#!/usr/bin/env bash
# Opens each file of detect/ in a headless Vim (or Neovim) with the project's filetype detection
# and compares the filetype with detect/expected.txt: *.vbas is VORN BASIC, a .bas file only
# when one of its first 20 non-blank lines is a statement that no other BASIC writes.
# Usage: vim_ftdetect_test.sh VIM SOURCE_DIR WORK_DIR (exit status 77: no Vim, skipped)
set -euo pipefail
vim=$1 src=$2 work=$3
here=$src/tests/editors/detect
if [ -z "$vim" ] || [ ! -x "$vim" ]; then
  echo "vim_ftdetect_test: no vim found; skipped"
  exit 77
fi
mkdir -p "$work"
out=$work/filetypes.txt
rm -f "$out"
files=()
while IFS=$'\t' read -r file _; do
  case $file in '#'* | '') continue ;; esac
  files+=("$here/$file")
done <"$here/expected.txt"
# Each file in its own buffer, its filetype read after Vim's own detection and ours ran.
"$vim" -Nu NONE -i NONE -es \
  --cmd "set rtp=$src/editors/vim,\$VIMRUNTIME" --cmd 'filetype on' \
  -c 'let g:found = []' \
  -c 'for f in argv() | execute "edit" fnameescape(f) | call add(g:found, fnamemodify(f, ":t") . "\t" . &filetype) | endfor' \
  -c "call writefile(g:found, '$out')" -c 'qa!' "${files[@]}" || {
  echo "vim_ftdetect_test: $(basename "$vim") failed"
  exit 1
}
bad=0
while IFS=$'\t' read -r file want; do
  case $file in '#'* | '') continue ;; esac
  got=$(awk -F'\t' -v f="$file" '$1 == f { print $2 }' "$out")
  case $want in
    '!'*) [ "$got" != "${want#!}" ] || { echo "$file: filetype $got, expected anything but ${want#!}"; bad=1; } ;;
    *) [ "$got" = "$want" ] || { echo "$file: filetype '$got', expected $want"; bad=1; } ;;
  esac
done <"$here/expected.txt"
[ "$bad" -eq 0 ] || exit 1
echo "vim_ftdetect_test: $(basename "$vim"): $(grep -vc '^#' "$here/expected.txt") files given their filetypes"
cat "$out"
