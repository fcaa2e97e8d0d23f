#!/usr/bin/env bash
# Highlights the sample with the Vim syntax file in a headless Vim (or Neovim: VIM may name
# either) and compares the syntax groups
# at the places of expected_classes.txt. Opening the sample as a .vbas file also tests that the
# filetype is detected. The classes of every character of the sample and of the project's
# corpus are left in WORK_DIR for the comparison with the TextMate grammar.
# Usage: vim_syntax_test.sh VIM SOURCE_DIR WORK_DIR (exit status 77: no Vim, skipped)
set -euo pipefail
vim=$1 src=$2 work=$3
here=$src/tests/editors
if [ -z "$vim" ] || [ ! -x "$vim" ]; then
  echo "vim_syntax_test: no vim found; skipped"
  exit 77
fi
engine=$(basename "$vim")
mkdir -p "$work"
"$here/make_corpus.sh" "$src" "$work/corpus.vim.vbas"

# Classes of FILE into OUT, with only the project's Vim files besides Vim's own runtime.
classes() {
  local file=$1 out=$2
  rm -f "$out" "$work/vim.err"
  "$vim" -Nu NONE -i NONE -es \
    --cmd "set rtp=$src/editors/vim,\$VIMRUNTIME" --cmd 'filetype plugin on' --cmd 'syntax on' \
    -c "if &filetype !=# 'vornbasic' | call writefile(['filetype is \"' . &filetype . '\"'], '$work/vim.err') | cquit | endif" \
    -c "let g:classes_out = '$out'" -c "source $here/vim_classes.vim" \
    -c "if v:errmsg !=# '' | call writefile([v:errmsg], '$work/vim.err') | cquit | endif" \
    -c 'qa!' "$file" || {
    echo "vim_syntax_test: $engine failed on $file: $(cat "$work/vim.err" 2>/dev/null)"
    exit 1
  }
}
classes "$here/sample.vbas" "$work/vim_classes.txt"
classes "$work/corpus.vim.vbas" "$work/vim_corpus_classes.txt"
"$here/check_classes.sh" "$engine" "$work/vim_classes.txt" "$here/expected_classes.txt" "$here/sample.vbas"
