// A small static server for the playground's built folder, for the browser test and the web
// benchmark: the files of webDir (no subfolders) under prefix, on a free port of 127.0.0.1.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

// Resolves to the listening server once it takes requests.
function serve(webDir, prefix = '/') {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const name = url.pathname === prefix ? 'index.html' : url.pathname.slice(prefix.length);
    const file = path.join(webDir, name);
    if (!url.pathname.startsWith(prefix) || name.includes('/') || !fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

module.exports = { serve };
