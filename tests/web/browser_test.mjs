// The browser build in Debian's headless chromium (software WebGL 2): what a player sees and keeps.
//   node tests/web/browser_test.mjs SITE_DIR CONTENT_SERVER DESKTOP_GAME [SHOTS_DIR]
// Serves SITE_DIR (build/web) with the content server on 127.0.0.1, runs each case in a fresh page and
// prints one line per case and "N passed, N failed". DESKTOP_GAME (the desktop build's skyramp) gives the
// lines the browser build must print alike. SKYRAMP_WEB_CASES=REGEX runs only the cases it matches.
import { writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { Browser, serve } from './browser.mjs';
import { cases } from './browser_cases.mjs';

const [site, serverProgram, desktop, shots] = process.argv.slice(2);
if (!site || !serverProgram || !desktop) {
  console.error('usage: browser_test.mjs SITE_DIR CONTENT_SERVER DESKTOP_GAME [SHOTS_DIR]');
  process.exit(2);
}


function assert(condition, what) {
  if (!condition) throw new Error(what);
}

function save(name, png) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  writeFileSync(join(shots, name), png);
}

const { server, base } = await serve(serverProgram, site);
let passed = 0, failed = 0;
const only = new RegExp(process.env.SKYRAMP_WEB_CASES || '');
for (const c of cases.filter((c) => only.test(c.name))) {
  const browser = await Browser.launch(c.launch);
  try {
    await c.body({ browser, base, assert, save, desktop });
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
