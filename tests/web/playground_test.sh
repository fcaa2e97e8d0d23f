#!/usr/bin/env bash
# Builds the playground (make web, into WORK_DIR) and runs playground_test.js in Debian's chromium.
# Skipped (exit status 77) without chromium, node, npm, clang-14 or the wasm32 libraries, or when
# npm cannot fetch the page's packages.
# Usage: playground_test.sh SOURCE_DIR NATIVE_BIN WORK_DIR
#        playground_test.sh --check   (only says whether the programs and libraries are there:
#                                      exit status 77 and why, or 0; CMake tells it at configure)
set -euo pipefail
skip() {
  echo "playground_test: $1; skipped"
  exit 77
}
chromium=$(command -v chromium || true)
[ -n "$chromium" ] || skip "no chromium (Debian package chromium)"
command -v node >/dev/null || skip "no node"
command -v npm >/dev/null || skip "no npm"
command -v clang++-14 >/dev/null && command -v wasm-ld-14 >/dev/null || skip "no clang-14 or lld-14"
for library in /usr/lib/wasm32-wasi/libc.a /usr/lib/wasm32-wasi/libc++.a /usr/lib/wasm32-wasi/libc++abi.a; do
  [ -f "$library" ] || skip "no $library (wasi-libc, libc++-14-dev-wasm32, libc++abi-14-dev-wasm32)"
done
[ "$1" != --check ] || exit 0
src=$1 bin=$2 work=$3
mkdir -p "$work"
status=0
make -C "$src" web BUILD="$work/build" JOBS=4 >"$work/make-web.log" 2>&1 || status=$?
if [ $status -ne 0 ]; then
  if grep -q 'npm_ci: .*skipped' "$work/make-web.log"; then skip "npm could not fetch the page's packages"; fi
  cat "$work/make-web.log"
  exit 1
fi
NODE_PATH="$work/build-wasm/npm/node_modules" exec node "$src/tests/web/playground_test.js" "$chromium" "$work/build/web" "$bin" "$work"
