#!/usr/bin/env bash
# Gathers VORN BASIC lines into one file, for comparing the two engines on more than the
# sample: the examples, the golden programs, the programs of the language guide and the fuzz
# seeds (carriage returns, NULs and Ctrl-Z taken out and lines with other control characters
# left out, since the editors read those differently from vornc and the comparison is about
# the grammars), then every statement word and a few near-misses, each followed by each of a
# list of awkward pieces, alone and with each of a list of endings.
# Usage: make_corpus.sh SOURCE_DIR OUTPUT
set -euo pipefail
src=$1 out=$2
{
  cat "$src"/examples/*.bas "$src"/tests/golden/*.bas
  awk '/^```basic/ { take = 1; next } /^```/ { take = 0 } take' "$src"/docs/LANGUAGE.md
  cat "$src"/tests/fuzz/corpus/*
} | tr -d '\r\000\032' | LC_ALL=C grep -av '[^[:print:]	]' >"$out.tmp"

words=(var defchar defint let let.b print print.b if if.b goto gosub return end stop
  LET let.bx 'if:' ' let' $'\tlet' 'x:' ':')
pieces=('a' 'a ' '  a' '0' '01+02' 'a=b' 'a =b' 'a= b' 'a=b+c' 'a=b + c' 'a=b*c' 'a=b-0' 'a=;'
  '=5' '"t"' '"a;b"' '"x" ' 'a.=.b' 'a.=.0' 'a . = . b' 'a.=>.b' 'a.<>.0' '.x.=.1' 'a..b'
  'a.=. 01' 'a .<.b' ';' ' ;' 'x:y' $'\tb' '-5' '$1F' 'a.b' 'a;b' '')
endings=('' ';' ' ;' '; rest' '+x;' '.<.y goto z;' ' goto z;' ' gosub z ;' ' GOTO z;' ' then z;')
for w in "${words[@]}"; do
  for p in "${pieces[@]}"; do
    for e in "${endings[@]}"; do printf '%s %s%s\n' "$w" "$p" "$e"; done
  done
done >>"$out.tmp"
mv "$out.tmp" "$out"
