// The browser build in Debian's headless chromium (software WebGL 2): what a player sees and keeps.
//   node tests/web/browser_test.mjs SITE_DIR CONTENT_SERVER [SHOTS_DIR]
// Serves SITE_DIR (build/web) with the content server on 127.0.0.1, runs each case in a fresh page and
// prints one line per case and "N passed, N failed".
import { spawn } from 'node:child_process';
import { writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { Browser } from './browser.mjs';
import { cases } from './browser_cases.mjs';

const [site, serverProgram, shots] = process.argv.slice(2);
if (!site || !serverProgram) {
  console.error('usage: browser_test.mjs SITE_DIR CONTENT_SERVER [SHOTS_DIR]');
  process.exit(2);
}

function startServer() {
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

function assert(condition, what) {
  if (!condition) throw new Error(what);
}

function save(name, png) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  writeFileSync(join(shots, name), png);
}


const { server, base } = await startServer();
let passed = 0, failed = 0;
for (const c of cases) {
  const browser = await Browser.launch(c.launch);
  try {
    await c.body({ browser, base, assert, save });
    console.log(`ok   ${c.name}`);
    ++passed;
  } catch (error) {
    console.log(`FAIL ${c.name}: ${error.message}`);
    ++failed;
  } finally {
    await browser.close();
  }
}
server.kill();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
