// The VORN BASIC extension: the highlighting comes from the grammar that package.json names; this
// file starts the language server vornls for VORN BASIC documents when it is installed.
//
// vornls comes with a later release of vornc. Until it is installed, and when the client
// library (npm's vscode-languageclient, installed by `npm install` in this folder) is missing,
// the extension only highlights: it says so once in its output channel and starts nothing.
'use strict';

const fs = require('fs');
const path = require('path');

let client = null;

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

// Starts the language client over the server's standard input and output, when both are there.
function activate(context) {
  const vscode = require('vscode');
  const output = vscode.window.createOutputChannel('VORN BASIC');
  context.subscriptions.push(output);
  const command = vscode.workspace.getConfiguration('vornbasic').get('server.path', 'vornls');
  const server = findServer(command, process.env.PATH);
  if (server === null) {
    output.appendLine(`No language server "${command}" found; highlighting only.`);
    return;
  }
  let languageclient;
  try {
    languageclient = require('vscode-languageclient/node');
  } catch {
    output.appendLine(
      `The language server ${server} is there, but not the client library; ` +
        'run `npm install` in the extension folder to use it. Highlighting only.',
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

module.exports = { activate, deactivate, findServer };
