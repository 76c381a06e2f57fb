// The browser build's figures beside the desktop build's, in one run on one machine (docs/web.md, "Figures"):
//   node tests/web/figures.mjs SITE_DIR CONTENT_SERVER DESKTOP_GAME
// Prints one JSON object: the transfer size as a static host serves it (gzip -9), the time from navigation
// to the first frame and to the menu (TAP TO START pressed as soon as it is up), and level 2 under the
// scripted driver at 1280 x 720 in both builds: logic and physics per frame, and frames per second. The
// desktop build runs in a virtual display (xvfb-run), on Mesa's software renderer.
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

async function startup(base) {
  const browser = await Browser.launch();
  try {
    await browser.open(base);
    await browser.waitFor(/^Quality: /, 60, { seen: true });
    const origin = await browser.evaluate('performance.timeOrigin');
    const firstFrame = await since(browser, origin, /^Quality: /, 1);
    await browser.tap(640, 600);
    const menu = await since(browser, origin, /^scene "Menu" loaded/, 60);
    return { first_frame_ms: Math.round(firstFrame), menu_ms: Math.round(menu) };
  } finally {
    await browser.close();
  }
}

const timingsOf = (line) => JSON.parse(line);

async function browserDrive(base) {
  const browser = await Browser.launch();
  try {
    await browser.open(`${base}?arg=--level&arg=2&arg=--drive`);
    await browser.waitFor(/^Level 2: the scripted driver at the wheel$/, 120, { seen: true });
    const start = await browser.evaluate(`window.counted = 0;
      (function count() { ++window.counted; requestAnimationFrame(count); })(); performance.now()`);
    await new Promise((r) => setTimeout(r, 15000));
    const [frames, end] = await browser.evaluate('[window.counted, performance.now()]');
    const timings = timingsOf(await browser.waitFor(/^\{"frame_ms".*"scene":"2"\}$/, 900, { seen: true }));
    return { fps: +(frames * 1000 / (end - start)).toFixed(1), logic_ms: timings.logic_ms, frame_ms: timings.frame_ms,
             frames: timings.frames };
  } finally {
    await browser.close();
  }
}

function desktopDrive(base, window) {
  const data = mkdtempSync(join(tmpdir(), 'skyramp-figures-'));
  try {
    const game = [desktop, '--level', '2', '--drive', '--data-dir', data, '--content-url', `${base}gameplay-content/`];
    const command = window ? ['xvfb-run', ['-a', '-s', '-screen 0 1600x900x24', ...game, '--width', '1280', '--height', '720']]
                           : [game[0], [...game.slice(1), '--headless']];
    const started = Date.now();
    const out = execFileSync(command[0], command[1], { stdio: ['ignore', 'pipe', 'ignore'], timeout: 900000,
                                                       env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
    const lines = out.toString().trim().split('\n');
    const timings = timingsOf(lines[1]);
    const result = { logic_ms: timings.logic_ms, frame_ms: timings.frame_ms, frames: timings.frames,
                     run_seconds: (Date.now() - started) / 1000 };
    if (window) result.fps = +(1000 / timings.frame_ms.mean).toFixed(1);
    return result;
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}

const { server, base } = await serve(serverProgram, site);
try {
  const figures = { transfer: transfer(), startup: await startup(base) };
  figures.level2_browser = await browserDrive(base);
  figures.level2_desktop_window = desktopDrive(base, true);
  figures.level2_desktop_headless = desktopDrive(base, false);
  figures.logic_ratio = +(figures.level2_browser.logic_ms.mean / figures.level2_desktop_window.logic_ms.mean).toFixed(2);
  console.log(JSON.stringify(figures, null, 1));
} finally {
  server.kill();
}
