// The VS Code extension (editors/vscode) with stand-ins for the editor's API and for the client
// library: it starts vornls over standard input and output once a VORN BASIC document is open
// and the server is there, and neither fails nor starts anything when the server or the library
// is missing; it gives .bas documents that hold VORN BASIC their language, by the rule of the
// Vim detection. Also checks that package.json names files that exist and the grammar's scope
// and first-line rule.
// Usage: node vscode_client_test.js SOURCE_DIR WORK_DIR
'use strict';

const assert = require('assert');
const fs = require('fs');
const Module = require('module');
const path = require('path');

const [sourceDir, workDir] = process.argv.slice(2);
const extensionDir = path.join(sourceDir, 'editors', 'vscode');

// What the stand-ins saw in one activation, and what they show the extension.
let seen;
let settings;
let libraryPresent;
let openDocuments;
let openListeners;

const vscodeStandIn = {
  window: {
    createOutputChannel: () => ({
      appendLine: (line) => seen.log.push(line),
      dispose: () => {},
    }),
    get activeTextEditor() {
      return openDocuments.length > 0 ? { document: openDocuments[openDocuments.length - 1] } : undefined;
    },
  },
  debug: {
    registerDebugConfigurationProvider: (type, provider) => {
      seen.debug.providers[type] = provider;
      return { dispose: () => {} };
    },
    registerDebugAdapterDescriptorFactory: (type, factory) => {
      seen.debug.factories[type] = factory;
      return { dispose: () => {} };
    },
  },
  DebugAdapterExecutable: class {
    constructor(command, args) {
      this.command = command;
      this.args = args;
    }
  },
  workspace: {
    getConfiguration: (section) => ({
      get: (key, fallback) => (`${section}.${key}` in settings ? settings[`${section}.${key}`] : fallback),
    }),
    get textDocuments() {
      return openDocuments;
    },
    onDidOpenTextDocument: (listener) => {
      openListeners.push(listener);
      return { dispose: () => {} };
    },
  },
  languages: {
    // As VS Code does it: the document is closed and opened again in its new language.
    setTextDocumentLanguage: async (document, languageId) => {
      seen.claimed.push(document.fileName);
      const again = { ...document, languageId };
      await Promise.all(openListeners.map((listener) => listener(again)));
      return again;
    },
  },
};

class LanguageClientStandIn {
  constructor(id, name, serverOptions, clientOptions) {
    seen.clients.push({ id, name, serverOptions, clientOptions });
    this.index = seen.clients.length - 1;
  }
  start() {
    seen.started.push(this.index);
    return Promise.resolve();
  }
  stop() {
    seen.stopped.push(this.index);
    return Promise.resolve();
  }
}

// A document as the editor hands it over.
const document = (fileName, languageId, text) => ({ fileName, languageId, getText: () => text });

const originalLoad = Module._load;
Module._load = function load(request, parent, isMain) {
  if (request === 'vscode') return vscodeStandIn;
  if (request === 'vscode-languageclient/node') {
    if (!libraryPresent) {
      const error = new Error(`Cannot find module '${request}'`);
      error.code = 'MODULE_NOT_FOUND';
      throw error;
    }
    return { LanguageClient: LanguageClientStandIn, TransportKind: { stdio: 0, ipc: 1 } };
  }
  return originalLoad.call(this, request, parent, isMain);
};

const extension = require(path.join(extensionDir, 'extension.js'));

// A directory with an executable vornls and one with a vornls that may not be run.
const bin = path.join(workDir, 'vscode-bin');
const noExec = path.join(workDir, 'vscode-noexec');
fs.rmSync(bin, { recursive: true, force: true });
fs.rmSync(noExec, { recursive: true, force: true });
fs.mkdirSync(bin, { recursive: true });
fs.mkdirSync(noExec, { recursive: true });
const server = path.join(bin, 'vornls');
fs.writeFileSync(server, '#!/bin/sh\nexit 0\n', { mode: 0o755 });
const vornsim = path.join(bin, 'vornsim');
fs.writeFileSync(vornsim, '#!/bin/sh\nexit 0\n', { mode: 0o755 });
fs.writeFileSync(path.join(noExec, 'vornls'), '#!/bin/sh\nexit 0\n', { mode: 0o644 });
fs.mkdirSync(path.join(bin, 'vornls-dir.d'), { recursive: true });

// Activates the extension with PATH, the settings, the library and the open documents as given;
// what it saw.
async function activation({ searchPath, setting = {}, library = true, documents }) {
  seen = { log: [], clients: [], started: [], stopped: [], claimed: [], debug: { providers: {}, factories: {} } };
  settings = setting;
  libraryPresent = library;
  openDocuments = documents;
  openListeners = [];
  process.env.PATH = searchPath;
  const context = { subscriptions: [] };
  await extension.activate(context);
  await extension.deactivate();
  return seen;
}

async function main() {
  const vorn = document('/w/prog.vbas', 'vornbasic', 'defint n;\nend\n');
  const vornBas = document('/w/count.bas', 'vb', 'rem count\n\nif n.>.0 goto next;\n');
  const qbasic = document('/w/q.bas', 'vb', 'DIM n AS INTEGER\nPRINT "HI";\n');
  const vornText = document('/w/notes.txt', 'plaintext', 'defint n;\n');
  const cases = [
    {
      name: 'a VORN BASIC document, no vornls in PATH',
      run: { searchPath: noExec + path.delimiter + '/nonexistent', documents: [vorn] },
      clients: 0,
      log: /No language server "vornls" found/,
    },
    {
      name: 'a VORN BASIC document, vornls in PATH',
      run: { searchPath: '/nonexistent' + path.delimiter + bin, documents: [qbasic, vorn] },
      clients: 1,
      log: /Starting the language server .*vornls/,
    },
    {
      name: 'vornls in PATH, no client library',
      run: { searchPath: bin, library: false, documents: [vorn] },
      clients: 0,
      log: /not the client library/,
    },
    {
      name: 'the setting names the server by its path',
      run: { searchPath: '', setting: { 'vornbasic.server.path': server }, documents: [vorn] },
      clients: 1,
      log: /Starting/,
    },
    {
      name: 'the setting names a directory',
      run: {
        searchPath: bin,
        setting: { 'vornbasic.server.path': path.join(bin, 'vornls-dir.d') },
        documents: [vorn],
      },
      clients: 0,
      log: /No language server/,
    },
    {
      name: 'no VORN BASIC document: nothing is started',
      run: { searchPath: bin, documents: [qbasic, vornText] },
      clients: 0,
      claimed: [],
    },
    {
      name: 'a .bas document that holds VORN BASIC is claimed',
      run: { searchPath: bin, documents: [qbasic, vornBas] },
      clients: 1,
      claimed: ['/w/count.bas'],
      log: /Starting/,
    },
    {
      name: 'with vornbasic.detectBas off, it is not',
      run: { searchPath: bin, setting: { 'vornbasic.detectBas': false }, documents: [vornBas] },
      clients: 0,
      claimed: [],
    },
  ];
  for (const c of cases) {
    const s = await activation(c.run);
    assert.strictEqual(s.clients.length, c.clients, `${c.name}: clients made`);
    if (c.log) assert.ok(s.log.some((line) => c.log.test(line)), `${c.name}: log ${JSON.stringify(s.log)}`);
    if (c.claimed) assert.deepStrictEqual(s.claimed, c.claimed, `${c.name}: documents claimed`);
    if (c.clients === 1) {
      const { serverOptions, clientOptions } = s.clients[0];
      assert.deepStrictEqual(serverOptions.run, { command: server, transport: 0 }, `${c.name}: server`);
      assert.deepStrictEqual(clientOptions.documentSelector, [{ language: 'vornbasic' }], c.name);
      assert.deepStrictEqual(s.started, [0], `${c.name}: started`);
      assert.deepStrictEqual(s.stopped, [0], `${c.name}: stopped at deactivation`);
    }
    console.log(`vscode_client_test: ${c.name}: ${c.clients} client(s), as expected`);
  }

  // The debugger: F5 without a launch.json debugs the active VORN BASIC document with
  // vornsim --dap, found in PATH; a configuration of launch.json is taken as it is.
  const debugCases = [
    { name: 'a VORN BASIC document', documents: [vorn], program: '/w/prog.vbas' },
    { name: 'a .bas document', documents: [qbasic], program: '/w/q.bas' },
    { name: 'a text document', documents: [vornText], program: null },
    { name: 'no document', documents: [], program: null },
  ];
  for (const c of debugCases) {
    const s = await activation({ searchPath: bin, documents: c.documents });
    const provider = s.debug.providers.vornbasic;
    const resolved = provider.resolveDebugConfiguration(undefined, {});
    const expected = c.program === null ? undefined
      : { type: 'vornbasic', request: 'launch', name: 'Debug VORN BASIC', program: c.program, stopOnEntry: false };
    assert.deepStrictEqual(resolved, expected, `debugging ${c.name}`);
    const own = { type: 'vornbasic', request: 'launch', name: 'mine', program: '/w/x.bas', stopOnEntry: true };
    assert.deepStrictEqual(provider.resolveDebugConfiguration(undefined, own), own, `${c.name}: launch.json`);
    const adapter = s.debug.factories.vornbasic.createDebugAdapterDescriptor({});
    assert.deepStrictEqual([adapter.command, adapter.args], [vornsim, ['--dap']], `${c.name}: the adapter`);
  }
  console.log(`vscode_client_test: F5 debugs a VORN BASIC document with ${vornsim} --dap`);

  // The .bas rule on the files of the Vim detection test, with the same outcomes.
  const detect = path.join(sourceDir, 'tests', 'editors', 'detect');
  const table = fs.readFileSync(path.join(detect, 'expected.txt'), 'utf8').split('\n');
  let files = 0;
  for (const row of table) {
    const [file, filetype] = row.split('\t');
    if (!file || file.startsWith('#') || !file.endsWith('.bas')) continue;
    const text = fs.readFileSync(path.join(detect, file), 'utf8');
    assert.strictEqual(extension.isVornBasic(text), filetype === 'vornbasic', `the .bas rule on ${file}`);
    files += 1;
  }
  console.log(`vscode_client_test: the .bas rule gives the ${files} .bas files of detect/ Vim's outcome`);

  // The manifest: the files it names, the language of the grammar, one first-line rule.
  const manifest = JSON.parse(fs.readFileSync(path.join(extensionDir, 'package.json'), 'utf8'));
  const language = manifest.contributes.languages[0];
  const grammar = manifest.contributes.grammars[0];
  for (const file of [manifest.main, language.configuration, grammar.path]) {
    assert.ok(fs.existsSync(path.join(extensionDir, file)), `package.json names ${file}, which is missing`);
  }
  JSON.parse(fs.readFileSync(path.join(extensionDir, language.configuration), 'utf8'));
  const tm = JSON.parse(fs.readFileSync(path.join(extensionDir, grammar.path), 'utf8'));
  assert.strictEqual(grammar.language, language.id);
  assert.strictEqual(grammar.scopeName, tm.scopeName);
  assert.strictEqual(language.firstLine, tm.firstLineMatch, 'one first-line rule for both');
  assert.deepStrictEqual(language.extensions, ['.vbas']);
  const debuggers = manifest.contributes.debuggers;
  assert.deepStrictEqual(debuggers.map((d) => [d.type, d.languages]), [['vornbasic', [language.id]]]);
  assert.deepStrictEqual(manifest.contributes.breakpoints, [{ language: language.id }]);
  assert.ok(manifest.activationEvents.includes('onDebugResolve:vornbasic'), 'activated for debugging');
  console.log('vscode_client_test: package.json names existing files; one grammar scope and first-line rule');
}

main().catch((error) => {
  console.error(`vscode_client_test: ${error.stack || error}`);
  process.exit(1);
});
