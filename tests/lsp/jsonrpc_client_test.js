// vornls with vscode-jsonrpc, the JSON-RPC library of VS Code's language client: started with
// --stdio as the VS Code extension starts it, it is initialized with capabilities as VS Code
// sends them, publishes the diagnostics of mistake.vbas, offers the fix, refuses an unknown
// method with MethodNotFound, and ends with status 0 after shutdown and exit.
// Usage: node jsonrpc_client_test.js VORNLS SOURCE_DIR (with vscode-jsonrpc in NODE_PATH)
'use strict';

const assert = require('assert');
const cp = require('child_process');
const fs = require('fs');
const path = require('path');
const rpc = require('vscode-jsonrpc/node');

const [server, sourceDir] = process.argv.slice(2);
const uri = 'file:///w/mistake.vbas';
const text = fs.readFileSync(path.join(sourceDir, 'tests', 'lsp', 'mistake.vbas'), 'utf8');
const range = (line, from, to) => ({ start: { line, character: from }, end: { line, character: to } });

async function main() {
  const child = cp.spawn(server, ['--stdio'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(child.stdout),
    new rpc.StreamMessageWriter(child.stdin),
  );
  const published = new Promise((resolve) =>
    connection.onNotification('textDocument/publishDiagnostics', (params) => resolve(params)),
  );
  connection.listen();

  const init = await connection.sendRequest('initialize', {
    processId: process.pid,
    rootUri: null,
    capabilities: {
      general: { positionEncodings: ['utf-16'] },
      textDocument: { publishDiagnostics: { relatedInformation: true }, synchronization: { didSave: true } },
    },
  });
  assert.strictEqual(init.capabilities.positionEncoding, 'utf-16');
  assert.deepStrictEqual(init.capabilities.textDocumentSync, { openClose: true, change: 1 });
  assert.strictEqual(init.serverInfo.name, 'vornls');
  await connection.sendNotification('initialized', {});
  await connection.sendNotification('textDocument/didOpen', {
    textDocument: { uri, languageId: 'vornbasic', version: 1, text },
  });

  const diagnostics = await published;
  assert.strictEqual(diagnostics.uri, uri);
  assert.strictEqual(diagnostics.version, 1);
  assert.deepStrictEqual(
    diagnostics.diagnostics.map((d) => [d.code, d.severity, d.range]),
    [
      ['case', 2, range(1, 0, 5)],
      ['undefined', 1, range(2, 4, 9)],
    ],
  );
  assert.deepStrictEqual(diagnostics.diagnostics[1].relatedInformation, [
    { location: { uri, range: range(0, 7, 12) }, message: "the variable 'count' declared here differs in case" },
  ]);
  console.log('jsonrpc_client_test: the diagnostics of mistake.vbas, as expected');

  const actions = await connection.sendRequest('textDocument/codeAction', {
    textDocument: { uri },
    range: range(1, 0, 0),
    context: { diagnostics: diagnostics.diagnostics.slice(0, 1) },
  });
  assert.deepStrictEqual(
    actions.map((a) => [a.title, a.kind, a.edit.changes[uri]]),
    [["Write 'print' for 'PRINT'", 'quickfix', [{ range: range(1, 0, 5), newText: 'print' }]]],
  );
  console.log('jsonrpc_client_test: the fix of PRINT, as expected');

  await assert.rejects(connection.sendRequest('textDocument/rename', { textDocument: { uri } }), (error) => {
    assert.strictEqual(error.code, rpc.ErrorCodes.MethodNotFound);
    return true;
  });
  // A notification the server does not know is passed over; the next request is answered.
  await connection.sendNotification('workspace/didChangeConfiguration', { settings: {} });
  assert.strictEqual(await connection.sendRequest('shutdown'), null);
  await connection.sendNotification('exit');
  assert.strictEqual(await exited, 0);
  connection.dispose();
  console.log('jsonrpc_client_test: MethodNotFound, shutdown and exit with status 0');
}

main().catch((error) => {
  console.error(`jsonrpc_client_test: ${error.stack || error}`);
  process.exit(1);
});
