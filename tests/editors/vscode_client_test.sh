#!/usr/bin/env bash
# Runs vscode_client_test.js, the VS Code extension with stand-ins for the editor.
# Usage: vscode_client_test.sh NODE SOURCE_DIR WORK_DIR (exit status 77: no node, skipped)
set -euo pipefail
node=$1 src=$2 work=$3
if [ -z "$node" ] || [ ! -x "$node" ]; then
  echo "vscode_client_test: no node found; skipped"
  exit 77
fi
mkdir -p "$work"
exec "$node" "$src/tests/editors/vscode_client_test.js" "$src" "$work"
