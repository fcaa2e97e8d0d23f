#!/usr/bin/env bash
# Installs @vscode/debugadapter-testsupport from package-lock.json into WORK_DIR
# (tests/support/npm_ci.sh) and runs debugclient_test.js on vornsim --dap with it. Without node
# or npm, or when npm cannot reach the package, the test is skipped: exit status 77.
# Usage: debugclient_test.sh NODE NPM VORNSIM SOURCE_DIR WORK_DIR
set -euo pipefail
node=$1 npm=$2 vornsim=$3 src=$4 work=$5
here=$src/tests/dap
if [ -z "$node" ] || [ ! -x "$node" ] || [ -z "$npm" ] || [ ! -x "$npm" ]; then
  echo "debugclient_test: no node or npm found; skipped"
  exit 77
fi
status=0
"$src/tests/support/npm_ci.sh" "$npm" "$here" "$work" || status=$?
[ "$status" -eq 0 ] || exit "$status"
NODE_PATH=$work/node_modules exec "$node" "$here/debugclient_test.js" "$vornsim" "$src"
