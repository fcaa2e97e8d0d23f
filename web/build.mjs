// Bundles the playground into one static folder: node build.mjs NODE_MODULES WASM_DIR OUT_DIR.
// NODE_MODULES holds the packages of package-lock.json (npm ci; the Makefile puts them into the
// build tree), WASM_DIR holds the tools built for wasm32-wasi (vornc, vorncheck, vornasm, vornsim); they are
// copied as NAME.wasm, the page's modules are bundled with esbuild, and the examples of the
// project's examples/ folder go into the page's script. Every URL in the folder is relative, so
// it works from any path of any static host.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [nodeModules, wasmDir, outDir] = process.argv.slice(2).map((name) => name && path.resolve(name));
if (!nodeModules || !wasmDir || !outDir) {
  console.error('usage: node build.mjs NODE_MODULES WASM_DIR OUT_DIR');
  process.exit(2);
}
const { build } = createRequire(path.join(nodeModules, 'here.js'))('esbuild');
const tools = ['vornc', 'vorncheck', 'vornasm', 'vornsim'];

// The examples, hello.bas first (the page opens with it), then by name.
const examplesDir = path.join(here, '..', 'examples');
const exampleNames = fs.readdirSync(examplesDir).filter((name) => name.endsWith('.bas'))
  .sort((a, b) => (a === 'hello.bas' ? -1 : b === 'hello.bas' ? 1 : a.localeCompare(b)));
const examples = exampleNames.map((name) => ({ name, text: fs.readFileSync(path.join(examplesDir, name), 'latin1') }));

const examplesPlugin = {
  name: 'examples',
  setup(esbuild) {
    esbuild.onResolve({ filter: /^examples$/ }, () => ({ path: 'examples', namespace: 'examples' }));
    esbuild.onLoad({ filter: /.*/, namespace: 'examples' }, () => ({ contents: JSON.stringify(examples), loader: 'json' }));
  },
};

fs.rmSync(outDir, { recursive: true, force: true });
fs.mkdirSync(outDir, { recursive: true });
await build({
  entryPoints: [path.join(here, 'src', 'main.js'), path.join(here, 'src', 'worker.js')],
  outdir: outDir,
  bundle: true,
  format: 'esm',
  minify: true,
  target: 'es2022',
  legalComments: 'none',
  plugins: [examplesPlugin],
  nodePaths: [nodeModules],
  logLevel: 'warning',
});
for (const file of ['index.html', 'style.css']) fs.copyFileSync(path.join(here, 'src', file), path.join(outDir, file));
for (const tool of tools) fs.copyFileSync(path.join(wasmDir, tool), path.join(outDir, `${tool}.wasm`));
console.log(`the playground is in ${outDir}`);
