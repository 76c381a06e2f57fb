// What the browser stage checks, each case in a fresh browser (its own storage). Taps are at the places
// the 1280 x 720 layout puts the controls.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const cases = [];
function test(name, body, launch = {}) {
  cases.push({ name, body, launch });
}

const at = {
  tapToStart: [640, 600], splashContinue: [640, 600], consentYes: [480, 430],
  claimDay1: [376, 300], collect: [640, 475], closeReward: [1088, 142], play: [376, 425],
};

/// Taps `where` every 2 s until a console line matches `pattern` (controls take taps only once shown).
async function tapUntil(browser, where, pattern, seconds) {
  const seen = browser.waitFor(pattern, seconds);
  let done = false;
  seen.then(() => { done = true; }, () => { done = true; });
  while (!done) {
    await browser.tap(...where);
    await Promise.race([seen.catch(() => {}), new Promise((r) => setTimeout(r, 2000))]);
  }
  return seen;
}

/// The store's value of `key`, read with SQLite from the page's data folder as the page restored it.
async function storedValue(browser, key) {
  const files = await browser.evaluate(`JSON.stringify(['save.db', 'save.db-wal'].filter((f) =>
      FS.readdir('/data').includes(f)).map((f) => [f, Array.from(FS.readFile('/data/' + f))]))`);
  const dir = mkdtempSync(join(tmpdir(), 'skyramp-store-'));
  try {
    for (const [name, bytes] of JSON.parse(files)) writeFileSync(join(dir, name), Buffer.from(bytes));
    const query = `import sqlite3,sys; r=sqlite3.connect(sys.argv[1]).execute("SELECT value FROM entries WHERE key=?", (sys.argv[2],)).fetchone(); print(r[0] if r else "")`;
    return execFileSync('python3', ['-c', query, join(dir, 'save.db'), key]).toString().trim();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

async function waitUntil(browser, expression, seconds) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end;) {
    if (await browser.evaluate(expression)) return;
    await new Promise((r) => setTimeout(r, 250));
  }
  throw new Error(`${expression} still false after ${seconds} s`);
}

test('a browser without WebGL 2 gets the message, not a broken page', async ({ browser, base, assert }) => {
  await browser.open(base);
  await browser.waitFor(/needs WebGL 2/, 30, { seen: true });
  const text = await browser.evaluate("document.getElementById('message').textContent");
  assert(/needs WebGL 2/.test(text), `message is "${text}"`);
  assert(!(await browser.evaluate("!!document.querySelector('script[src=\"skyramp.js\"]')")), 'the game was loaded');
}, { flags: ['--disable-webgl2'] });

test('taps walk from the first screen through the package download, splash and consent to the menu ' +
     'and car selection; the coins claimed there are still stored after a reload', async ({ browser, base, assert, save }) => {
  await browser.open(base);
  await browser.waitFor(/^Quality: /, 90, { seen: true });
  save('content.png', await browser.screenshot());
  await tapUntil(browser, at.tapToStart, /AssetsLoadingScript: loading the gameplay content from http:\/\/127\.0\.0\.1:\d+\/gameplay-content\//, 30);
  await browser.waitFor(/scene "Menu" loaded/, 60, { seen: true });
  await tapUntil(browser, at.splashContinue, /Initailizing start called/, 60);
  await tapUntil(browser, at.consentYes, /Consent: Yes pressed/, 20);
  await tapUntil(browser, at.claimDay1, /Reward No: 1/, 30);
  save('daily-reward.png', await browser.screenshot());
  await browser.tap(...at.collect);
  const claimed = Date.now();
  await new Promise((r) => setTimeout(r, 1000));
  await browser.tap(...at.closeReward);
  await new Promise((r) => setTimeout(r, 1500));
  const menu = await browser.screenshot();
  save('menu.png', menu);
  await browser.tap(...at.play);
  await new Promise((r) => setTimeout(r, 2500));
  const cars = await browser.screenshot();
  save('car-selection.png', cars);
  assert(!cars.equals(menu), 'PLAY changed nothing on screen');
  // The page writes its files to IndexedDB by itself; reload once a write has finished after the claim.
  await waitUntil(browser, `(Module.savedAt || 0) > ${claimed}`, 20);
  await browser.open(base);
  await waitUntil(browser, "typeof Module !== 'undefined' && Module.calledRun === true", 60);
  assert((await storedValue(browser, 'Coins')) === '100', 'Coins after the reload is not 100');
});
