// A headless chromium driven over the DevTools protocol on a pipe (no WebSocket, no browser download):
// pages, their console lines, taps, touches, the network, the game's own state and screenshots.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/// Serves `site` with the content server on a free port of 127.0.0.1: {server, base}.
export function serve(serverProgram, site) {
  return new Promise((resolve, reject) => {
    const server = spawn(serverProgram, ['--root', site, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/port (\d+)/);
      if (m) resolve({ server, base: `http://127.0.0.1:${m[1]}/` });
    });
    server.on('exit', (code) => reject(new Error(`content server ended (${code}): ${out}`)));
  });
}

export class Browser {
  static async launch({ width = 1280, height = 720, flags = [] } = {}) {
    const profile = mkdtempSync(join(tmpdir(), 'skyramp-chromium-'));
    const args = ['--headless=new', '--remote-debugging-pipe', '--no-first-run', '--no-default-browser-check',
                  '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                  '--ignore-gpu-blocklist', '--autoplay-policy=no-user-gesture-required',
                  `--window-size=${width},${height}`, `--user-data-dir=${profile}`, ...flags];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    const child = spawn(process.env.CHROMIUM || 'chromium', args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Browser(child, profile);
    await browser.attach(width, height);
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.lines = [];
    this.times = [];  ///< of each line, milliseconds since the epoch
    this.waiters = [];
    this.stderr = '';
    child.stderr.on('data', (d) => { this.stderr = (this.stderr + d).slice(-20000); });
    let buffer = Buffer.alloc(0);
    child.stdio[4].on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        this.receive(JSON.parse(buffer.subarray(0, end).toString()));
        buffer = buffer.subarray(end + 1);
      }
    });
  }

  receive(message) {
    if (message.id && this.pending.has(message.id)) {
      const { resolve, reject } = this.pending.get(message.id);
      this.pending.delete(message.id);
      message.error ? reject(new Error(JSON.stringify(message.error))) : resolve(message.result);
      return;
    }
    if (message.method === 'Runtime.consoleAPICalled') {
      const text = message.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
      this.lines.push(text);
      this.times.push(message.params.timestamp);
      if (process.env.SKYRAMP_WEB_VERBOSE) console.error('page: ' + text);
      this.waiters = this.waiters.filter((w) => !(w.pattern.test(text) && (w.resolve(text), true)));
    }
  }

  send(method, params = {}, sessionId = this.session) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  async attach(width, height) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' }, null);
    ({ sessionId: this.session } = await this.send('Target.attachToTarget', { targetId, flatten: true }, null));
    await this.send('Runtime.enable');
    await this.send('Page.enable');
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
  }

  /// Resolves with the first console line (from now on, or already seen when `seen`) matching `pattern`.
  waitFor(pattern, seconds = 60, { seen = false } = {}) {
    if (seen) {
      const line = this.lines.find((l) => pattern.test(l));
      if (line) return Promise.resolve(line);
    }
    return new Promise((resolve, reject) => {
      const waiter = { pattern, resolve };
      this.waiters.push(waiter);
      setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        reject(new Error(`no console line ${pattern} within ${seconds} s; last lines:\n  ` +
                         this.lines.slice(-15).join('\n  ')));
      }, seconds * 1000).unref();
    });
  }

  async open(url) {
    this.lines = [];
    this.times = [];
    await this.send('Page.navigate', { url });
  }

  /// Runs `source` in every page opened from now on, before the page's own scripts.
  beforeLoad(source) {
    return this.send('Page.addScriptToEvaluateOnNewDocument', { source });
  }

  /// The game's input and cars as the game sees them (platform/backends/web/browser_probe.h).
  async probe() {
    return JSON.parse(await this.evaluate("Module.ccall('skyramp_probe', 'string')"));
  }

  /// A page on a phone: touch events with several fingers.
  enableTouch() {
    return this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  }

  /// Takes the page off the network (navigator.onLine goes false) or back on.
  async setOffline(offline) {
    await this.send('Network.enable');
    await this.send('Network.emulateNetworkConditions',
                    { offline, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  }

  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (exceptionDetails) throw new Error(exceptionDetails.text + ' ' + (exceptionDetails.exception?.description ?? ''));
    return result.value;
  }

  /// A finger's press and release, held for a few of the game's frames as a person's tap is, however slowly
  /// the page draws (150 ms before the game runs).
  async tap(x, y) {
    await this.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
    await this.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
    await this.framesPass(3);
    await this.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 });
  }

  /// Waits for the game to run `count` more frames, at most 30 s; 150 ms where it is not running.
  async framesPass(count) {
    const frame = () => this.probe().then((s) => s.frame, () => undefined);
    const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    const from = await frame();
    if (from === undefined) return sleep(150);
    for (const end = Date.now() + 30000; Date.now() < end && (await frame()) < from + count;) await sleep(20);
  }

  /// Touch points [{x, y, id}], as one event of `type` (touchStart, touchMove, touchEnd).
  touch(type, touchPoints) {
    return this.send('Input.dispatchTouchEvent', { type, touchPoints });
  }

  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }

  async close() {
    try { await Promise.race([this.send('Browser.close', {}, null), new Promise((r) => setTimeout(r, 3000))]); } catch {}
    if (this.child.exitCode === null) {
      const exited = new Promise((r) => this.child.once('exit', r));
      this.child.kill();
      await exited;
    }
    // Chromium's helper processes may still be writing the profile for a moment; a left-over temporary
    // folder is no failure.
    try {
      rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch {}
  }
}
