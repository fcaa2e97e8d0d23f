#!/usr/bin/env bash
# vornsim --debug at a real terminal (a pseudo-terminal from util-linux's script): the banner,
# the prompt, and libedit's history, whose up arrow brings back the last command. A carriage
# return in a line shows as the screen shows it: what comes after it is written over the start.
# Skipped (77) without script, or when vornsim was built without libedit's header.
set -euo pipefail
vornsim=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v script >/dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'defint n;\r\nlet n=04;\r\nprint n;\r\nend\r\n' >"$work/prog.bas"
cd "$work"
printf 'break 3\nrun\nprint n\n\033[A\nquit\n' |
  timeout 20 script -qfec "$vornsim --debug prog.bas" /dev/null | sed -e 's/\r$//' -e 's/^.*\r//' >transcript || true
grep -q '^vornsim --debug: prog.bas, 4 BASIC lines. Type "help" for the commands.$' transcript ||
  { cat transcript; echo "no banner"; exit 1; }
grep -q '^(vornsim) print n$' transcript || { cat transcript; echo "no prompt"; exit 1; }
# Without libedit the arrow's bytes are a command of their own, which is refused.
if grep -q 'Undefined command' transcript; then exit 77; fi
[ "$(grep -c '^n = 4$' transcript)" = 2 ] || { cat transcript; echo "the up arrow did not repeat print n"; exit 1; }

# Ctrl-C stops a program that runs on and on, and the session goes on. (The pause only lets the
# run begin before the Ctrl-C comes; whenever it comes during the run, it stops it.)
printf 'defint i;\r\nloop:\r\nlet i=i+01;\r\ngoto loop;\r\n' >"$work/forever.bas"
{ printf 'run\n'; sleep 2; printf '\003'; sleep 1; printf 'print i\nquit\n'; } |
  timeout 60 script -qfec "$vornsim --debug --max-steps 4000000000 forever.bas" /dev/null | sed -e 's/\r$//' -e 's/^.*\r//' >transcript || true
grep -q '^Program interrupted\.$' transcript || { cat transcript; echo "Ctrl-C did not stop the run"; exit 1; }
grep -q '^(vornsim) print i$' transcript && grep -q '^i = ' transcript || { cat transcript; echo "no print after"; exit 1; }

# The program reads the terminal while it runs, raw (the terminal echoes nothing, the program
# echoes each key in upper case), and the debugger's prompt gets the lines after it stops; a
# Ctrl-C also ends a wait for a key. (The pauses let each mode begin before the keys for it.)
cp "$here/../vornsim/machines/echo_rom.asm" "$work/echo_rom.asm"
{ printf 'run\n'; sleep 1; printf 'hi'; sleep 1; printf '\003'; sleep 1; printf 'info registers\nquit\n'; } |
  timeout 60 script -qfec "$vornsim --debug --acia '\$8004' echo_rom.asm" /dev/null >transcript || true
grep -q 'ECHO>HI' transcript && ! grep -q 'hi' transcript ||
  { cat -A transcript; echo "the program did not read its keys raw"; exit 1; }
grep -qa '^Program interrupted\.' transcript || { cat -A transcript; echo "Ctrl-C did not end the wait for a key"; exit 1; }
grep -qa '^pc  ' transcript || { cat -A transcript; echo "no command after the stop"; exit 1; }
exit 0
