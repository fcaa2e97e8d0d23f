#!/usr/bin/env bash
# Tokenizes the sample with the TextMate grammar through vscode-textmate and vscode-oniguruma
# (installed by tests/support/npm_ci.sh) and compares the scopes at the places of
# expected_classes.txt. Also
# checks that the committed grammar files are what make-grammar.js writes. The classes of every
# character of the sample and of the project's corpus are left in WORK_DIR for the comparison
# with Vim.
# Usage: textmate_test.sh NODE SOURCE_DIR WORK_DIR (exit status 77: no node or packages, skipped)
set -euo pipefail
node=$1 src=$2 work=$3
here=$src/tests/editors
if [ -z "$node" ] || [ ! -x "$node" ] || [ ! -d "$work/node_modules/vscode-textmate" ]; then
  echo "textmate_test: no node, or the npm packages are not installed; skipped"
  exit 77
fi
"$node" "$src/editors/textmate/make-grammar.js" --check
"$here/make_corpus.sh" "$src" "$work/corpus.tm.vbas"
grammar=$src/editors/textmate/vornbasic.tmLanguage.json
export NODE_PATH=$work/node_modules
"$node" "$here/textmate_classes.js" "$grammar" "$here/sample.vbas" "$work/textmate_classes.txt"
"$node" "$here/textmate_classes.js" "$grammar" "$work/corpus.tm.vbas" "$work/textmate_corpus_classes.txt"
"$here/check_classes.sh" textmate "$work/textmate_classes.txt" "$here/expected_classes.txt" "$here/sample.vbas"
