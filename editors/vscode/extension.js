// The VORN BASIC extension: the highlighting comes from the grammar that package.json names; this
// file gives .bas documents that hold VORN BASIC their language, starts the language server
// vornls for VORN BASIC documents when it is installed, and runs the debugger `vornsim --dap`
// for the debug type vornbasic (F5 on a VORN BASIC document debugs it).
//
// vornls is installed with vornc. Where it is not found, and when the client library (npm's
// vscode-languageclient, installed by `npm install` in this folder) is missing, the extension
// only highlights: it says so once in its output channel and starts nothing.
'use strict';

const fs = require('fs');
const path = require('path');

// A statement that only VORN BASIC writes: the language's first-line rule of package.json.
const vornLine = new RegExp(require('./package.json').contributes.languages[0].firstLine);

let client = null;

// Whether TEXT is VORN BASIC by the rule of the Vim filetype detection: one of its first 20
// lines that are not blank is a statement that only VORN BASIC writes.
function isVornBasic(text) {
  let seen = 0;
  for (const line of text.split(/\r\n|\r|\n/)) {
    if (/^ *$/.test(line)) continue;
    if (vornLine.test(line)) return true;
    seen += 1;
    if (seen >= 20) break;
  }
  return false;
}

// VS Code takes every .bas file for one language by its name alone (its own Visual Basic one,
// as a rule), and looks at the first line only where no name rule applies. So a .bas document
// that holds VORN BASIC is given the language here.
function claimBas(vscode, document) {
  if (document.languageId === 'vornbasic' || !/\.bas$/.test(document.fileName)) return;
  if (!vscode.workspace.getConfiguration('vornbasic').get('detectBas', true)) return;
  if (!isVornBasic(document.getText())) return;
  return vscode.languages.setTextDocumentLanguage(document, 'vornbasic');
}

// The executable file that COMMAND names: a path as it stands, a bare name looked up in the
// directories of SEARCH_PATH; null when there is none.
function findServer(command, searchPath) {
  const executable = (file) => {
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return fs.statSync(file).isFile();
    } catch {
      return false;
    }
  };
  if (!command) return null;
  if (command.includes(path.sep) || command.includes('/')) {
    return executable(command) ? path.resolve(command) : null;
  }
  for (const dir of (searchPath || '').split(path.delimiter)) {
    if (dir === '') continue;
    const file = path.join(dir, command);
    if (executable(file)) return file;
  }
  return null;
}

// Gives .bas documents that hold VORN BASIC their language, and starts the language client when
// the first VORN BASIC document is open.
function activate(context) {
  const vscode = require('vscode');
  const output = vscode.window.createOutputChannel('VORN BASIC');
  context.subscriptions.push(output);
  registerDebugger(vscode, context);
  let started = false;
  const opened = (document) => {
    if (document.languageId !== 'vornbasic') return claimBas(vscode, document);
    if (started) return;
    started = true;
    return startClient(vscode, context, output);
  };
  context.subscriptions.push(vscode.workspace.onDidOpenTextDocument(opened));
  return Promise.all(vscode.workspace.textDocuments.map(opened)).then(() => undefined);
}

// The launch configuration to debug with: F5 without a launch.json gives an empty one, which
// becomes the launch of the active document when that is VORN BASIC (undefined otherwise, so that
// VS Code offers to make a launch.json).
function resolveDebugConfiguration(config, activeDocument) {
  if (config.type || config.request || config.name) return config;
  const document = activeDocument;
  if (!document || !(document.languageId === 'vornbasic' || /\.bas$/.test(document.fileName))) return undefined;
  return { type: 'vornbasic', request: 'launch', name: 'Debug VORN BASIC', program: document.fileName, stopOnEntry: false };
}

// The debug type vornbasic: its configurations, and the adapter vornsim --dap over standard
// input and output (vornsim as the setting vornbasic.vornsim.path names it, found in PATH).
function registerDebugger(vscode, context) {
  const provider = {
    resolveDebugConfiguration: (folder, config) =>
      resolveDebugConfiguration(config, vscode.window.activeTextEditor && vscode.window.activeTextEditor.document),
  };
  const factory = {
    createDebugAdapterDescriptor: () => {
      const command = vscode.workspace.getConfiguration('vornbasic').get('vornsim.path', 'vornsim');
      return new vscode.DebugAdapterExecutable(findServer(command, process.env.PATH) || command, ['--dap']);
    },
  };
  context.subscriptions.push(
    vscode.debug.registerDebugConfigurationProvider('vornbasic', provider),
    vscode.debug.registerDebugAdapterDescriptorFactory('vornbasic', factory),
  );
}

// Starts the language client over the server's standard input and output, when the server and
// the client library are both there.
function startClient(vscode, context, output) {
  const command = vscode.workspace.getConfiguration('vornbasic').get('server.path', 'vornls');
  const server = findServer(command, process.env.PATH);
  if (server === null) {
    output.appendLine(`No language server "${command}" found; highlighting only.`);
    return;
  }
  let languageclient;
  try {
    languageclient = require('vscode-languageclient/node');
  } catch (error) {
    output.appendLine(
      error.code === 'MODULE_NOT_FOUND'
        ? `The language server ${server} is there, but not the client library; ` +
            'run `npm install` in the extension folder to use it. Highlighting only.'
        : `The client library could not be loaded: ${error}. Highlighting only.`,
    );
    return;
  }
  const executable = { command: server, transport: languageclient.TransportKind.stdio };
  client = new languageclient.LanguageClient(
    'vornbasic',
    'VORN BASIC language server',
    { run: executable, debug: executable },
    { documentSelector: [{ language: 'vornbasic' }], outputChannel: output },
  );
  context.subscriptions.push({ dispose: () => deactivate() });
  output.appendLine(`Starting the language server ${server}.`);
  return Promise.resolve(client.start()).catch((error) => {
    output.appendLine(`The language server ${server} did not start: ${error}`);
  });
}

// Stops the language client, if one was started.
function deactivate() {
  const running = client;
  client = null;
  return running === null ? undefined : running.stop();
}

module.exports = { activate, deactivate, findServer, isVornBasic, resolveDebugConfiguration };
