#!/usr/bin/env bash
# Installs the npm packages of PACKAGE_DIR's package-lock.json (the TextMate engine for the
# editor tests, VS Code's JSON-RPC library for the language server's, Microsoft's debug adapter
# test client for vornsim --dap's) into WORK_DIR/node_modules with `npm ci`, from npm's cache
# where it can. Nothing is done when the packages of the same
# lock file are there already. When npm is missing or cannot reach the packages (offline, empty
# cache) the tests that need them are skipped, not failed: exit status 77, after a few short
# retries.
# Usage: npm_ci.sh NPM PACKAGE_DIR WORK_DIR
set -euo pipefail
npm=$1 here=$2 work=$3
if [ -z "$npm" ] || [ ! -x "$npm" ]; then
  echo "npm_ci: no npm found; the tests that need its packages are skipped"
  exit 77
fi
mkdir -p "$work"
stamp=$work/node_modules/.vornc-package-lock.json
if [ -f "$stamp" ] && cmp -s "$stamp" "$here/package-lock.json"; then
  echo "npm_ci: the packages are installed"
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$work/"
if ! (cd "$work" && "$npm" ci --prefer-offline --no-audit --no-fund --loglevel=error \
    --fetch-retries=2 --fetch-retry-mintimeout=2000 --fetch-retry-maxtimeout=10000); then
  echo "npm_ci: npm ci failed (offline, with nothing in npm's cache?); the tests that need its packages are skipped"
  exit 77
fi
cp "$here/package-lock.json" "$stamp"
