#!/usr/bin/env bash
# Checks manual pages: each must format with man(1) without a single warning, its NAME section
# must be readable by lexgrog, as whatis and apropos read it, and it must hold no conflict
# markers of a merge (which man formats as text, without a warning).
# Usage: check_man.sh PAGE...
set -euo pipefail

if ! command -v man >/dev/null || ! command -v lexgrog >/dev/null; then
  echo "check_man: man and lexgrog are needed (Debian packages man-db and groff-base)" >&2
  exit 1
fi

failed=0
for page in "$@"; do
  # man reports formatting warnings on stderr and still exits 0, so stderr is the verdict.
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || {
    echo "$page: man failed" >&2
    failed=1
  }
  if [ -n "$warnings" ]; then
    echo "$page: man warnings:" >&2
    echo "$warnings" >&2
    failed=1
  fi
  if grep -n -E '^(<<<<<<<|=======$|>>>>>>>)' "$page" >&2; then
    echo "$page: conflict markers of a merge" >&2
    failed=1
  fi
  if ! lexgrog "$page" >/dev/null 2>&1; then
    echo "$page: lexgrog cannot parse its NAME section" >&2
    failed=1
  fi
done
if [ "$failed" -eq 0 ]; then echo "check_man: $# pages, no warnings"; fi
exit "$failed"
