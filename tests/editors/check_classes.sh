#!/usr/bin/env bash
# Compares the classes that an engine gave the characters of a file (DUMP: one "LINE COL CLASS"
# line per character) with the table EXPECTED (LINE, COL, CLASS and the TEXT that starts there,
# separated by TABs, \t standing for a TAB). A row whose TEXT is not what SOURCE holds at that
# place is reported too, so that the table cannot drift from the sample.
# Usage: check_classes.sh ENGINE DUMP EXPECTED SOURCE
set -euo pipefail
engine=$1 dump=$2 expected=$3 source=$4

awk -F'\t' -v engine="$engine" '
  FILENAME == ARGV[1] { text[FNR] = $0; next }
  FILENAME == ARGV[2] { split($0, f, " "); class[f[1] " " f[2]] = f[3]; next }
  /^#/ || NF == 0 { next }
  {
    rows += 1
    want = $4; gsub(/\\t/, "\t", want)
    got_text = substr(text[$1], $2, length(want))
    if (got_text != want) {
      printf "%s:%d:%d: the table expects the text \"%s\" there, the file holds \"%s\"\n", ARGV[3], $1, $2, $4, got_text
      bad += 1; next
    }
    got = ($1 " " $2) in class ? class[$1 " " $2] : "(no character)"
    if (got != $3) {
      printf "%s:%d:%d: %s gives %s to \"%s\", expected %s\n", ARGV[3], $1, $2, engine, got, $4, $3
      bad += 1
    }
  }
  END {
    if (rows == 0) { print "check_classes: no rows in " ARGV[3]; exit 1 }
    if (bad > 0) { printf "check_classes: %s: %d of %d places differ\n", engine, bad, rows; exit 1 }
    printf "check_classes: %s: all %d places as expected\n", engine, rows
  }
' "$source" "$dump" "$expected"
