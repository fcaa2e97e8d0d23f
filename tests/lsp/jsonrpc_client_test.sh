#!/usr/bin/env bash
# Installs vscode-jsonrpc from package-lock.json into WORK_DIR (tests/support/npm_ci.sh) and
# runs jsonrpc_client_test.js on vornls with it. Without node or npm, or when npm cannot reach
# the package, the test is skipped: exit status 77.
# Usage: jsonrpc_client_test.sh NODE NPM VORNLS SOURCE_DIR WORK_DIR
set -euo pipefail
node=$1 npm=$2 vornls=$3 src=$4 work=$5
here=$src/tests/lsp
if [ -z "$node" ] || [ ! -x "$node" ] || [ -z "$npm" ] || [ ! -x "$npm" ]; then
  echo "jsonrpc_client_test: no node or npm found; skipped"
  exit 77
fi
status=0
"$src/tests/support/npm_ci.sh" "$npm" "$here" "$work" || status=$?
[ "$status" -eq 0 ] || exit "$status"
NODE_PATH=$work/node_modules exec "$node" "$here/jsonrpc_client_test.js" "$vornls" "$src"
