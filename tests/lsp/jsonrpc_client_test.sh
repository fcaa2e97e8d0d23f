#!/usr/bin/env bash
# Installs vscode-jsonrpc from package-lock.json into WORK_DIR with `npm ci` (from npm's cache
# where it can) and runs jsonrpc_client_test.js on vornls with it. Without node or npm, or when
# npm cannot reach the package, the test is skipped: exit status 77.
# Usage: jsonrpc_client_test.sh NODE NPM VORNLS SOURCE_DIR WORK_DIR
set -euo pipefail
node=$1 npm=$2 vornls=$3 src=$4 work=$5
here=$src/tests/lsp
if [ -z "$node" ] || [ ! -x "$node" ] || [ -z "$npm" ] || [ ! -x "$npm" ]; then
  echo "jsonrpc_client_test: no node or npm found; skipped"
  exit 77
fi
mkdir -p "$work"
stamp=$work/node_modules/.vornc-package-lock.json
if ! { [ -f "$stamp" ] && cmp -s "$stamp" "$here/package-lock.json"; }; then
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  if ! (cd "$work" && "$npm" ci --prefer-offline --no-audit --no-fund --loglevel=error \
      --fetch-retries=2 --fetch-retry-mintimeout=2000 --fetch-retry-maxtimeout=10000); then
    echo "jsonrpc_client_test: npm ci failed (offline, with nothing in npm's cache?); skipped"
    exit 77
  fi
  cp "$here/package-lock.json" "$stamp"
fi
NODE_PATH=$work/node_modules exec "$node" "$here/jsonrpc_client_test.js" "$vornls" "$src"
