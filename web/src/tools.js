// The page's side of the tools' worker (worker.js): a request goes in, its answer comes back as
// a promise. stop() ends the worker and whatever it runs, and starts a new one.
export class Tools {
  constructor(url) {
    this.url = url;
    this.pending = new Map();
    this.nextId = 1;
    this.start();
  }

  start() {
    this.worker = new Worker(this.url, { type: 'module' });
    this.worker.onmessage = (event) => {
      const waiting = this.pending.get(event.data.id);
      if (!waiting) return;
      this.pending.delete(event.data.id);
      waiting.resolve(event.data);
    };
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.failAll(event.message || 'the tools could not be loaded');
    };
  }

  failAll(message) {
    for (const waiting of this.pending.values()) waiting.resolve({ failed: message });
    this.pending.clear();
  }

  // runs: [{ tool, args }], files: { NAME: Uint8Array }. The answer is the worker's, or
  // { failed: TEXT } when the worker failed or was stopped.
  run(runs, files) {
    const id = this.nextId++;
    return new Promise((resolve) => {
      this.pending.set(id, { resolve });
      this.worker.postMessage({ id, runs, files });
    });
  }

  get busy() {
    return this.pending.size > 0;
  }

  stop() {
    this.worker.terminate();
    this.failAll('stopped');
    this.start();
  }
}
