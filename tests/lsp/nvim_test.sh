#!/usr/bin/env bash
# Runs Neovim headless with nvim_client.lua on mistake.vbas, its built-in language-server client
# talking to vornls, and compares what the client saw with nvim_expected.txt.
# Usage: nvim_test.sh NVIM VORNLS SOURCE_DIR WORK_DIR (exit status 77: no Neovim, skipped)
set -euo pipefail
nvim=$1 vornls=$2 src=$3 work=$4
here=$src/tests/lsp
if [ -z "$nvim" ] || [ ! -x "$nvim" ]; then
  echo "nvim_test: no nvim found; skipped"
  exit 77
fi
rm -rf "$work" && mkdir -p "$work/home"
cp "$here/mistake.vbas" "$work/"
# Neovim's files (its LSP log among them) go into the work folder, not the user's home.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data \
  XDG_STATE_HOME=$work/home/state XDG_CACHE_HOME=$work/home/cache
export VORNLS=$vornls VORNLS_OUT=$work/seen.txt
# Neovim sees the project's Vim files and its own runtime only, whatever is installed on the
# machine (the project's package puts a copy into share/nvim/site); then with a second copy
# beside them, as when the package and a personal copy are both there: still one client.
cp -r "$src/editors/vim" "$work/second-copy"
export XDG_DATA_DIRS=$work/home/none XDG_CONFIG_DIRS=$work/home/none
for rtp in "$src/editors/vim" "$src/editors/vim,$work/second-copy"; do
  rm -f "$work/seen.txt"
  (cd "$work" && timeout 60 "$nvim" --headless -n -i NONE -u NONE \
    --cmd "set rtp=$rtp,\$VIMRUNTIME" --cmd 'filetype plugin on' \
    -c "luafile $here/nvim_client.lua" mistake.vbas) >"$work/nvim.log" 2>&1 || {
    echo "nvim_test: nvim failed:"; cat "$work/nvim.log"; exit 1
  }
  diff -u "$here/nvim_expected.txt" "$work/seen.txt" || {
    echo "nvim_test: Neovim with the runtime path $rtp saw other than nvim_expected.txt"; exit 1
  }
done
echo "nvim_test: Neovim's client saw what nvim_expected.txt says, also with two copies of the Vim files"
