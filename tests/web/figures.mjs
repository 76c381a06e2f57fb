// The browser build's figures beside the desktop build's, in one run on one machine (docs/web.md, "Figures"):
//   node tests/web/figures.mjs SITE_DIR CONTENT_SERVER DESKTOP_GAME
// Prints one JSON object: the transfer size as a static host serves it (gzip -9), the time from navigation
// to the first frame (three times, with where it goes) and to the menu (TAP TO START pressed as soon as it
// is up), and level 2 under the scripted driver in both builds, without a window and in one of 1280 x 720:
// logic and physics per frame, and frames per second. The desktop build's window is in a virtual display
// (xvfb-run), on Mesa's software renderer.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { Browser, serve } from './browser.mjs';

const [site, serverProgram, desktop] = process.argv.slice(2);
if (!site || !serverProgram || !desktop) {
  console.error('usage: figures.mjs SITE_DIR CONTENT_SERVER DESKTOP_GAME');
  process.exit(2);
}

function transfer() {
  const files = ['index.html', 'skyramp.js', 'skyramp.wasm', 'skyramp.data',
                 ...readdirSync(join(site, 'gameplay-content')).map((f) => join('gameplay-content', f))];
  const out = { files: {}, raw_mb: 0, gzip_mb: 0 };
  for (const f of files) {
    const bytes = readFileSync(join(site, f));
    const gz = gzipSync(bytes, { level: 9 }).length;
    out.files[f] = { raw: statSync(join(site, f)).size, gzip: gz };
    out.raw_mb += bytes.length / 1e6;
    out.gzip_mb += gz / 1e6;
  }
  return out;
}

/// Milliseconds from the navigation to the first console line matching `pattern`.
async function since(browser, origin, pattern, seconds) {
  const line = await browser.waitFor(pattern, seconds, { seen: true });
  return browser.times[browser.lines.indexOf(line)] - origin;
}

// Notes, in the page's own clock (milliseconds from the navigation), when the code was compiled and when the
// game drew for the first time; the frame is on screen at the animation frame after that draw.
const startupMarks = `(() => {
  window.marks = {};
  const mark = (name) => { if (!(name in window.marks)) window.marks[name] = performance.now(); };
  for (const name of ['instantiateStreaming', 'instantiate']) {
    const original = WebAssembly[name];
    WebAssembly[name] = function (...args) {
      mark('compile_start');
      return original.apply(this, args).then((r) => { mark('compiled'); return r; });
    };
  }
  for (const name of ['drawElements', 'drawArrays']) {
    const original = WebGL2RenderingContext.prototype[name];
    WebGL2RenderingContext.prototype[name] = function (...args) {
      if (!('first_draw' in window.marks)) { mark('first_draw'); requestAnimationFrame(() => mark('first_frame')); }
      return original.apply(this, args);
    };
  }
})();`;

/// Where the time to the first frame goes, each in milliseconds from the navigation, and the time to the
/// menu with TAP TO START pressed at the first frame.
async function startup(base) {
  const browser = await Browser.launch();
  try {
    await browser.beforeLoad(startupMarks);
    await browser.open(base);
    await waitFor(browser, 'window.marks && window.marks.first_frame', 60);
    const origin = await browser.evaluate('performance.timeOrigin');
    const marks = await browser.evaluate('window.marks');
    const loaded = await browser.evaluate(`Object.fromEntries(performance.getEntriesByType('resource')
        .map((r) => [r.name.split('/').pop(), Math.round(r.responseEnd)]))`);
    const out = { loaded_ms: { js: loaded['skyramp.js'], wasm: loaded['skyramp.wasm'], data: loaded['skyramp.data'] } };
    for (const [name, ms] of Object.entries(marks)) out[`${name}_ms`] = Math.round(ms);
    // The window, its context, shaders and the UI's atlas are made and the first scene is loaded.
    out.game_ready_ms = Math.round(await since(browser, origin, /^Renderer: /, 1));
    await browser.tap(640, 600);
    out.menu_ms = Math.round(await since(browser, origin, /^scene "Menu" loaded/, 60));
    return out;
  } finally {
    await browser.close();
  }
}

async function waitFor(browser, expression, seconds) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end;) {
    if (await browser.evaluate(expression)) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`${expression} still false after ${seconds} s`);
}

const timingsOf = (line) => JSON.parse(line);

/// Level 2 under the scripted driver in the page, with `args` after the level's: its frame timings, and with
/// a picture the animation frames per second over 15 s of the drive.
async function browserDrive(base, args) {
  const browser = await Browser.launch();
  try {
    const query = ['--level', '2', '--drive', ...args].map((a) => `arg=${a}`).join('&');
    await browser.open(`${base}?${query}`);
    await browser.waitFor(/^Level 2: the scripted driver at the wheel$/, 120, { seen: true });
    const out = {};
    if (!args.includes('--headless')) {
      const start = await browser.evaluate(`window.counted = 0;
        (function count() { ++window.counted; requestAnimationFrame(count); })(); performance.now()`);
      await new Promise((r) => setTimeout(r, 15000));
      const [frames, end] = await browser.evaluate('[window.counted, performance.now()]');
      out.fps = +(frames * 1000 / (end - start)).toFixed(1);
    }
    const line = await browser.waitFor(/^\{.*"drive":2,/, 1800, { seen: true });
    const timings = timingsOf(await browser.waitFor(/^\{"frame_ms".*"scene":"2"\}$/, 60, { seen: true }));
    return { ...out, logic_ms: timings.logic_ms, frame_ms: timings.frame_ms, frames: timings.frames, line };
  } finally {
    await browser.close();
  }
}

function desktopDrive(base, args) {
  const data = mkdtempSync(join(tmpdir(), 'skyramp-figures-'));
  try {
    const game = [desktop, '--level', '2', '--drive', '--data-dir', data, '--content-url', `${base}gameplay-content/`, ...args];
    const window = !args.includes('--headless');
    const command = window ? ['xvfb-run', ['-a', '-s', '-screen 0 1600x900x24', ...game, '--width', '1280', '--height', '720']]
                           : [game[0], game.slice(1)];
    const started = Date.now();
    const out = execFileSync(command[0], command[1], { stdio: ['ignore', 'pipe', 'ignore'], timeout: 900000,
                                                       env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
    const lines = out.toString().trim().split('\n');
    const timings = timingsOf(lines[1]);
    const result = { logic_ms: timings.logic_ms, frame_ms: timings.frame_ms, frames: timings.frames,
                     run_seconds: (Date.now() - started) / 1000, line: lines[0] };
    if (window) result.fps = +(1000 / timings.frame_ms.mean).toFixed(1);
    return result;
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}

const ratio = (wasm, native) => ({ mean: +(wasm.logic_ms.mean / native.logic_ms.mean).toFixed(2),
                                   median: +(wasm.logic_ms.median / native.logic_ms.median).toFixed(2) });

const { server, base } = await serve(serverProgram, site);
try {
  const figures = { transfer: transfer(), startup: [await startup(base), await startup(base), await startup(base)] };
  // Logic and physics alone, without a window (many frames to an animation frame in the page), and the
  // windowed frame short of its drawing; both windows draw at the same (low) quality.
  figures.level2_browser_headless = await browserDrive(base, ['--headless']);
  figures.level2_desktop_headless = desktopDrive(base, ['--headless']);
  figures.level2_browser_window = await browserDrive(base, ['--quality', 'low']);
  figures.level2_desktop_window = desktopDrive(base, ['--quality', 'low']);
  figures.logic_ratio_headless = ratio(figures.level2_browser_headless, figures.level2_desktop_headless);
  figures.logic_ratio_window = ratio(figures.level2_browser_window, figures.level2_desktop_window);
  console.log(JSON.stringify(figures, null, 1));
} finally {
  server.kill();
}
