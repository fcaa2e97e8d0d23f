#!/usr/bin/env bash
# Gathers the VORN BASIC lines of the project into one file, for comparing the two engines on
# more than the sample: the examples, the golden programs, the programs of the language guide
# and the fuzz seeds. Carriage returns, NULs and Ctrl-Z are taken out and lines with other
# control characters left out, since the editors read those differently from vornc and the
# comparison is about the grammars.
# Usage: make_corpus.sh SOURCE_DIR OUTPUT
set -euo pipefail
src=$1 out=$2
{
  cat "$src"/examples/*.bas "$src"/tests/golden/*.bas
  awk '/^```basic/ { take = 1; next } /^```/ { take = 0 } take' "$src"/docs/LANGUAGE.md
  cat "$src"/tests/fuzz/corpus/*
} | tr -d '\r\000\032' | LC_ALL=C grep -av '[^[:print:]	]' >"$out.tmp"
mv "$out.tmp" "$out"
