#!/usr/bin/env bash
# Runs the node test SCRIPT with the npm packages of PACKAGE_DIR's package-lock.json, which
# npm_ci.sh installs into WORK_DIR. Without node or npm, or when npm cannot reach the packages,
# the test is skipped: exit status 77.
# Usage: npm_node_test.sh NODE NPM PACKAGE_DIR WORK_DIR SCRIPT [ARGS...]
set -euo pipefail
node=$1 npm=$2 here=$3 work=$4 script=$5
shift 5
if [ -z "$node" ] || [ ! -x "$node" ] || [ -z "$npm" ] || [ ! -x "$npm" ]; then
  echo "$(basename "$script" .js): no node or npm found; skipped"
  exit 77
fi
status=0
"$(dirname "$0")/npm_ci.sh" "$npm" "$here" "$work" || status=$?
[ "$status" -eq 0 ] || exit "$status"
NODE_PATH=$work/node_modules exec "$node" "$script" "$@"
