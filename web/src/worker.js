// The tools' worker: runs vornc, vorncheck, vornasm and vornsim, each run a fresh instance of
// its WebAssembly module over a folder in memory, so that a run never sees what another left.
// A request is { id, runs: [{ tool, args }], files: { NAME: Uint8Array } }; each run sees the
// files the runs before it wrote. The answer is { id, results: [{ status, stdout, stderr }],
// files } with every file of the folder after the last run.
import { WASI, File, OpenFile, ConsoleStdout, PreopenDirectory, Directory } from '@bjorn3/browser_wasi_shim';

const modules = new Map();

// The tool's module, compiled once per worker.
function moduleOf(tool) {
  if (!modules.has(tool)) {
    modules.set(tool, WebAssembly.compileStreaming(fetch(new URL(`${tool}.wasm`, self.location.href))));
  }
  return modules.get(tool);
}

// vornc refuses to write over its source by the file's identity, so each file has its own.
let nextInode = 1n;
class NumberedFile extends File {
  constructor(data) {
    super(data);
    this.ino = nextInode++;
  }
  stat() {
    const stat = super.stat();
    stat.ino = this.ino;
    return stat;
  }
}

// Collects the bytes a tool writes to standard output or standard error.
function collector() {
  const parts = [];
  return {
    fd: new ConsoleStdout((bytes) => parts.push(bytes.slice())),
    bytes() {
      let size = 0;
      for (const part of parts) size += part.length;
      const all = new Uint8Array(size);
      let at = 0;
      for (const part of parts) {
        all.set(part, at);
        at += part.length;
      }
      return all;
    },
  };
}

async function runOne(tool, args, folder) {
  const module = await moduleOf(tool);
  const stdout = collector();
  const stderr = collector();
  const fds = [new OpenFile(new File([])), stdout.fd, stderr.fd, new PreopenDirectory('/', folder)];
  const wasi = new WASI([tool, ...args], [], fds, { debug: false });
  const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.wasiImport });
  let status;
  try {
    status = wasi.start(instance);
  } catch (failure) {
    // A trap (a fault of the tool itself, such as running out of memory) ends the run.
    return { status: 134, stdout: stdout.bytes(), stderr: stderr.bytes(), trap: String(failure) };
  }
  return { status, stdout: stdout.bytes(), stderr: stderr.bytes() };
}

self.onmessage = async (event) => {
  const { id, runs, files } = event.data;
  const folder = new Map([['tmp', new Directory(new Map())]]);
  for (const [name, bytes] of Object.entries(files)) folder.set(name, new NumberedFile(bytes));
  const results = [];
  for (const { tool, args, stopUnless } of runs) {
    const result = await runOne(tool, args, folder);
    results.push(result);
    if (stopUnless !== undefined && result.status !== stopUnless) break;
  }
  const out = {};
  for (const [name, entry] of folder) if (entry instanceof File) out[name] = entry.data;
  self.postMessage({ id, results, files: out });
};
