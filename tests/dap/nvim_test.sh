#!/usr/bin/env bash
# Runs the Neovim set-up of docs/DEBUGGER.md in headless Neovim (nvim_dap_client.lua, with a
# stand-in for nvim-dap, which Debian does not package) on sum.bas, with vornsim found in PATH as
# the set-up expects, and compares what the session saw with nvim_expected.txt.
# Usage: nvim_test.sh NVIM VORNSIM SOURCE_DIR WORK_DIR (exit status 77: no Neovim, skipped)
set -euo pipefail
nvim=$1 vornsim=$2 src=$3 work=$4
here=$src/tests/dap
if [ -z "$nvim" ] || [ ! -x "$nvim" ]; then
  echo "nvim_dap_test: no nvim found; skipped"
  exit 77
fi
rm -rf "$work" && mkdir -p "$work/home" "$work/bin"
cp "$here/sum.bas" "$work/"
ln -s "$vornsim" "$work/bin/vornsim"
# The guide's Lua block under "### Neovim", as a user copies it into init.lua.
awk '/^### Neovim/ { part = 1 } part && /^```lua/ { inside = 1; next } inside && /^```/ { exit } inside' \
  "$src/docs/DEBUGGER.md" >"$work/setup.lua"
grep -q 'dap.adapters' "$work/setup.lua" || { echo "nvim_dap_test: no Lua set-up in docs/DEBUGGER.md"; exit 1; }
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data \
  XDG_STATE_HOME=$work/home/state XDG_CACHE_HOME=$work/home/cache
export PATH=$work/bin:$PATH DAP_SETUP=$work/setup.lua DAP_OUT=$work/seen.txt
(cd "$work" && timeout 60 "$nvim" --headless -n -i NONE -u NONE \
  --cmd "set rtp^=$src/editors/vim" --cmd 'filetype plugin on' \
  -c "luafile $here/nvim_dap_client.lua" sum.bas) >"$work/nvim.log" 2>&1 || {
  echo "nvim_dap_test: nvim failed:"; cat "$work/nvim.log"; exit 1
}
diff -u "$here/nvim_expected.txt" "$work/seen.txt" || { echo "nvim_dap_test: the session saw other than nvim_expected.txt"; exit 1; }
echo "nvim_dap_test: the guide's Neovim set-up debugs sum.bas as nvim_expected.txt says"
