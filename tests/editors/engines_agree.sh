#!/usr/bin/env bash
# The Vim syntax file and the TextMate grammar give every character of the sample and of the
# project's corpus the same class. Compares the classes that vim_syntax_test.sh and
# textmate_test.sh left in WORK_DIR.
# Usage: engines_agree.sh WORK_DIR
set -euo pipefail
work=$1
bad=0
for what in classes corpus_classes; do
  vim=$work/vim_$what.txt tm=$work/textmate_$what.txt
  if [ ! -s "$vim" ] || [ ! -s "$tm" ]; then
    echo "engines_agree: $vim or $tm is missing; skipped"
    exit 77
  fi
  if ! cmp -s "$vim" "$tm"; then
    echo "engines_agree: Vim and TextMate differ on $what (LINE COL CLASS; < Vim, > TextMate):"
    diff "$vim" "$tm" | head -n 20 || true
    bad=1
  else
    echo "engines_agree: $what: the same class for all $(wc -l <"$vim") characters"
  fi
done
exit "$bad"
