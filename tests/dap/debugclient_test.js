// vornsim --dap driven by DebugClient, Microsoft's test client for debug adapters (npm's
// @vscode/debugadapter-testsupport), as VS Code starts it: a session on sum.bas that hits a
// breakpoint at a BASIC line, reads the variables and the registers, steps into the gosub and
// back out, steps back, and continues to the end with the program's output and exit code.
// Usage: node debugclient_test.js VORNSIM SOURCE_DIR (with the package in NODE_PATH)
'use strict';

const assert = require('assert');
const path = require('path');
const { DebugClient } = require('@vscode/debugadapter-testsupport');

const [vornsim, sourceDir] = process.argv.slice(2);
const program = path.join(sourceDir, 'tests', 'dap', 'sum.bas');

// The value of each variable of a scope, by name.
async function valuesOf(client, reference) {
  const response = await client.variablesRequest({ variablesReference: reference });
  return Object.fromEntries(response.body.variables.map((v) => [v.name, v.value]));
}

async function lineOfTopFrame(client) {
  const trace = await client.stackTraceRequest({ threadId: 1 });
  return trace.body.stackFrames[0].line;
}

async function main() {
  // DebugClient starts RUNTIME EXECUTABLE: vornsim --dap.
  const client = new DebugClient(vornsim, '--dap', 'vornbasic');
  client.defaultTimeout = 20000;
  await client.start();
  try {
    // Line 12 is the body of the gosub add; the second time there, count is 2 and total 1.
    await client.hitBreakpoint({ program }, { path: program, line: 12 });
    const scopes = (await client.scopesRequest({ frameId: 1 })).body.scopes;
    assert.deepStrictEqual(scopes.map((s) => s.name), ['Variables', 'Registers']);
    assert.deepStrictEqual(await valuesOf(client, scopes[0].variablesReference), { count: '1', total: '0' });
    const trace = await client.stackTraceRequest({ threadId: 1 });
    assert.deepStrictEqual(
      trace.body.stackFrames.map((f) => [f.name, f.line]),
      [['line 12', 12], ['gosub at line 7', 7]],
    );

    // Out of the gosub: back in the caller, on the line after it.
    await Promise.all([client.stepOutRequest({ threadId: 1 }), client.waitForEvent('stopped')]);
    assert.strictEqual(await lineOfTopFrame(client), 8);
    assert.deepStrictEqual(await valuesOf(client, scopes[0].variablesReference), { count: '1', total: '1' });

    // Back into the gosub, a line at a time: to its return, then to before total got its value.
    await Promise.all([client.stepBackRequest({ threadId: 1 }), client.waitForEvent('stopped')]);
    assert.strictEqual(await lineOfTopFrame(client), 13);
    await Promise.all([client.stepBackRequest({ threadId: 1 }), client.waitForEvent('stopped')]);
    assert.strictEqual(await lineOfTopFrame(client), 12);
    assert.deepStrictEqual(await valuesOf(client, scopes[0].variablesReference), { count: '1', total: '0' });

    // A step forwards replays the same line.
    await Promise.all([client.nextRequest({ threadId: 1 }), client.waitForEvent('stopped')]);
    assert.strictEqual(await lineOfTopFrame(client), 13);
    const evaluated = await client.evaluateRequest({ expression: 'total', context: 'watch' });
    assert.strictEqual(evaluated.body.result, '1');
    const registers = await valuesOf(client, scopes[1].variablesReference);
    assert.deepStrictEqual(Object.keys(registers), ['A', 'B', 'X', 'SP', 'PC', 'CC']);
    assert.strictEqual(registers.PC, '$017D');

    // No breakpoints: to the end, with the output and the exit code.
    await client.setBreakpointsRequest({ source: { path: program }, breakpoints: [] });
    const output = client.assertOutput('stdout', '6\n');
    const exited = client.waitForEvent('exited');
    const terminated = client.waitForEvent('terminated');
    await client.continueRequest({ threadId: 1 });
    await output;
    assert.strictEqual((await exited).body.exitCode, 0);
    await terminated;
    console.log('debugclient_test: a breakpoint at line 12, variables, steps both ways and the end, as expected');
  } finally {
    await client.stop();
  }
}

main().catch((failure) => {
  console.error(failure);
  process.exit(1);
});
