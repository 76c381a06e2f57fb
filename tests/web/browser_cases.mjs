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
  // The code loads beside the check; the game itself must not start.
  assert(!(await browser.evaluate("typeof Module !== 'undefined' && Module.calledRun === true")), 'the game started');
  assert(!browser.lines.some((l) => /^Renderer: /.test(l)), 'the game opened its window');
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

/// The page started at level `level` from the gameplay package (app/package_level_run.h), `drive`n by the
/// level's scripted driver or waiting for the player after the 3-2-1; `more` arguments after those.
function levelPage(base, level, drive, more = []) {
  const args = ['--level', level, drive ? '--drive' : '--from-package', '--quality', 'low', ...more];
  return `${base}?${args.map((a) => `arg=${a}`).join('&')}`;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
/// Where the level HUD puts its controls at 1280 x 720.
const hud = { gas: [1170, 576], left: [118, 605], right: [318, 605], tilt: [1213, 124] };
const finger = (id, [x, y]) => ({ id, x, y });

/// The probe once the game has run two frames and a few physics steps from now: an input given before the
/// call has reached the cars by then, however slowly the page draws.
async function settled(browser, steps = 5) {
  const from = await browser.probe();
  for (const end = Date.now() + 60000; Date.now() < end; await sleep(50)) {
    const s = await browser.probe();
    if (s.frame >= from.frame + 2 && s.steps >= from.steps + steps) return s;
  }
  throw new Error(`the game has not run ${steps} physics steps in 60 s from ${JSON.stringify(from)}`);
}

test('touch: GAS stays pressed by one finger while another steers, and each lets go on its own', async ({ browser, base, assert }) => {
  await browser.enableTouch();
  await browser.open(levelPage(base, 1, false));
  await browser.waitFor(/^Level 1: the player at the wheel$/, 120, { seen: true });
  await browser.touch('touchStart', [finger(1, hud.gas)]);
  await browser.touch('touchStart', [finger(1, hud.gas), finger(2, hud.right)]);
  let s = await settled(browser);
  assert(s.axes.Vertical > 0.5 && s.axes.Horizontal > 0.5, `both fingers down: axes ${JSON.stringify(s.axes)}`);
  assert(s.cars.length === 1 && s.cars[0].accelerator > 0.5 && s.cars[0].steering > 0.5,
         `both fingers down: car ${JSON.stringify(s.cars)}`);
  // A touchEnd names the fingers it lifts.
  await browser.touch('touchEnd', [finger(2, hud.right)]);
  s = await settled(browser);
  assert(s.axes.Vertical > 0.5 && s.axes.Horizontal === 0, `the steering finger lifted: axes ${JSON.stringify(s.axes)}`);
  await browser.touch('touchStart', [finger(1, hud.gas), finger(2, hud.left)]);
  s = await settled(browser);
  assert(s.axes.Vertical > 0.5 && s.axes.Horizontal < -0.5 && s.cars[0].steering < -0.5,
         `steering left with GAS held: ${JSON.stringify(s)}`);
  await browser.touch('touchEnd', [finger(1, hud.gas), finger(2, hud.left)]);
  s = await settled(browser);
  assert(s.axes.Vertical === 0 && s.axes.Horizontal === 0, `all fingers lifted: axes ${JSON.stringify(s.axes)}`);
});

/// A device motion event as a phone held in landscape sends it: what it feels of gravity, in m/s², with
/// its right side `right` g down.
const motion = (right) => `window.dispatchEvent(new DeviceMotionEvent('devicemotion', { interval: 16,
    accelerationIncludingGravity: { x: ${-9.80665 * right}, y: 0, z: ${9.80665 * Math.sqrt(1 - right * right)} } }))`;

test('tilt: the first tap asks for the motion permission; once TILT is chosen, device motion steers the car', async ({ browser, base, assert }) => {
  // As Safari does: motion events only after a permission asked for in a tap.
  await browser.beforeLoad(`window.permissionAsked = 0;
    DeviceMotionEvent.requestPermission = () => { ++window.permissionAsked; return Promise.resolve('granted'); };`);
  await browser.open(levelPage(base, 1, false));
  await browser.waitFor(/^Level 1: the player at the wheel$/, 120, { seen: true });
  await browser.evaluate(motion(0.5));
  let s = await settled(browser);
  assert(Math.abs(s.acceleration[0] - 0.5) < 1e-3, `acceleration ${s.acceleration}`);
  assert(s.cars[0].steering === 0, `the arrows steer until TILT is chosen, yet steering is ${s.cars[0].steering}`);
  await browser.tap(...hud.tilt);
  assert((await browser.evaluate('window.permissionAsked')) === 1, 'the first tap did not ask for the permission');
  s = await settled(browser);
  const right = s.cars[0].steering;
  assert(right > 0.1, `tilted right, steering ${right}`);
  await browser.evaluate(motion(-0.5));
  s = await settled(browser);
  assert(Math.abs(s.acceleration[0] + 0.5) < 1e-3 && Math.abs(s.cars[0].steering + right) < 1e-4,
         `tilted left: acceleration ${s.acceleration}, steering ${s.cars[0].steering} (right was ${right})`);
  await browser.evaluate(motion(0));
  s = await settled(browser);
  assert(s.cars[0].steering === 0, `held level, steering ${s.cars[0].steering}`);
});

/// The first line of the desktop game's output for `args`, its content from the same server.
function desktopLine(desktop, base, args) {
  const data = mkdtempSync(join(tmpdir(), 'skyramp-desktop-'));
  try {
    return execFileSync(desktop, [...args, '--headless', '--data-dir', data, '--content-url', `${base}gameplay-content/`],
                        { stdio: ['ignore', 'pipe', 'ignore'], timeout: 300000 }).toString().split('\n')[0];
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}

// Every level, driven by its scripted driver in a page with no picture (`--headless`, as on the desktop,
// many frames to each animation frame), against the desktop build's drive: the same physics steps must give
// the same line to the bit, time, waypoints, flags and where the car stopped.
for (let level = 1; level <= 10; ++level) test(`level ${level} Easy from the gameplay package: the scripted driver finishes it with the desktop's completion line`, async ({ browser, base, assert, desktop }) => {
  const expected = desktopLine(desktop, base, ['--level', String(level), '--drive']);
  assert(/"finished":true/.test(expected), `the desktop drive did not finish: ${expected}`);
  await browser.open(levelPage(base, level, true, ['--headless']));
  await browser.waitFor(/^AssetsLoadingScript: loading the gameplay content from http:/, 120, { seen: true });
  await browser.waitFor(new RegExp(`^Level ${level}: the scripted driver at the wheel$`), 120, { seen: true });
  // The page's own files have no levels: this one came in the package.
  assert(!(await browser.evaluate(`FS.analyzePath('/scenes/${level}.json').exists`)), `level ${level} is one of the page's files`);
  const line = await browser.waitFor(new RegExp(`^\\{.*"drive":${level},`), 600, { seen: true });
  assert(line === expected, `browser ${line}\n  desktop ${expected}`);
  await browser.waitFor(new RegExp(`^Level ${level} complete$`), 30, { seen: true });
});

test('level 3 from the package under the scripted driver: the car drives on GAS and the picture moves', async ({ browser, base, assert, save }) => {
  await browser.open(levelPage(base, 3, true));
  await browser.waitFor(/^Level 3: the scripted driver at the wheel$/, 120, { seen: true });
  // The driver also brakes for corners and stops, so wait for a moment on GAS rather than sample one.
  const seen = [];
  for (const end = Date.now() + 30000; Date.now() < end;) {
    const s = await browser.probe();
    seen.push(s);
    if (s.scene === '3' && s.cars.length === 1 && s.cars[0].accelerator > 0) break;
    await sleep(250);
  }
  const s = seen[seen.length - 1];
  assert(s.scene === '3' && s.cars.length === 1 && s.cars[0].accelerator > 0,
         `never on GAS in 30 s; first ${JSON.stringify(seen[0])}, last ${JSON.stringify(s)}`);
  const first = await browser.screenshot();
  await settled(browser, 10);
  const later = await browser.screenshot();
  save('level3-driving.png', later);
  assert(!first.equals(later), 'the picture stood still while the car drove');
});

test('without sound the game plays on silently and says so once', async ({ browser, base, assert }) => {
  await browser.beforeLoad('delete window.AudioContext; delete window.webkitAudioContext;');
  await browser.open(base);
  await browser.waitFor(/^Quality: /, 90, { seen: true });
  await tapUntil(browser, at.tapToStart, /scene "Menu" loaded/, 60);
  const silent = browser.lines.filter((l) => /^audio: /.test(l));
  assert(silent.length === 1 && /playing silently/.test(silent[0]), `audio lines: ${JSON.stringify(silent)}`);
});

// Storage a browser refuses: none at all, or a private window's that will not open.
const refusedStorage = {
  'no IndexedDB': "Object.defineProperty(window, 'indexedDB', { get() { return undefined; } });",
  'IndexedDB refusing to open': "indexedDB.open = () => { throw new DOMException('private window', 'InvalidStateError'); };",
};
for (const [what, script] of Object.entries(refusedStorage)) test(`a browser with ${what}: one error line, and the game runs on with its progress in memory`, async ({ browser, base, assert }) => {
  await browser.beforeLoad(script);
  await browser.open(base);
  await browser.waitFor(/^Quality: /, 90, { seen: true });
  await tapUntil(browser, at.tapToStart, /scene "Menu" loaded/, 60);
  await tapUntil(browser, at.splashContinue, /Initailizing start called/, 60);
  await browser.evaluate("document.dispatchEvent(new Event('visibilitychange')); dispatchEvent(new Event('pagehide'))");
  await sleep(2500);
  const storage = browser.lines.filter((l) => /storage/.test(l));
  assert(storage.length === 1 && /progress is kept in memory/.test(storage[0]), `storage lines: ${JSON.stringify(storage)}`);
});

test('offline, the content screen tries again every 2 s, and loads the package once the network is back', async ({ browser, base, assert }) => {
  await browser.open(base);
  await browser.waitFor(/^Quality: /, 90, { seen: true });
  await browser.setOffline(true);
  const attempt = /^AssetsLoadingScript: loading the gameplay content from /;
  await tapUntil(browser, at.tapToStart, attempt, 30);
  const times = [Date.now()];
  while (times.length < 4) {
    await browser.waitFor(attempt, 10);
    times.push(Date.now());
  }
  const gaps = times.slice(1).map((t, i) => (t - times[i]) / 1000);
  assert(gaps.every((g) => g > 1.5 && g < 4), `seconds between attempts: ${gaps}`);
  assert(!browser.lines.some((l) => /scene "Menu" loaded/.test(l)), 'the menu opened without the package');
  await browser.setOffline(false);
  await browser.waitFor(/scene "Menu" loaded/, 30);
});

test('a gamepad steers and drives through the browser\'s gamepad API', async ({ browser, base, assert }) => {
  // A standard-mapping pad, as the browser's navigator.getGamepads() describes one.
  await browser.beforeLoad(`window.pad = { id: 'Test Pad (STANDARD GAMEPAD)', index: 0, connected: true,
      mapping: 'standard', timestamp: 1, axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
    navigator.getGamepads = () => [window.pad];`);
  await browser.open(levelPage(base, 1, false));
  await browser.waitFor(/^Level 1: the player at the wheel$/, 120, { seen: true });
  // The stick on its way out, then where it stays, as a thumb moves it.
  await browser.evaluate('pad.axes[0] = 0.4; pad.timestamp += 1;');
  await settled(browser, 1);
  await browser.evaluate(`pad.axes[0] = 0.8; pad.buttons[7] = { pressed: true, touched: true, value: 1 };
      pad.timestamp += 1;`);
  const s = await settled(browser);
  assert(Math.abs(s.axes.Horizontal - 0.8) < 0.01 && s.axes.Vertical > 0.99, `axes ${JSON.stringify(s.axes)}`);
  assert(Math.abs(s.cars[0].steering - 0.8) < 0.01 && s.cars[0].accelerator > 0.99, `car ${JSON.stringify(s.cars)}`);
});
