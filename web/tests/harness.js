'use strict';
// What every browser test shares: the system Chromium, the built page served
// from 127.0.0.1 or opened as a file, a guard that fails on any request
// leaving the page, and the native arith-trace to compare with.

const assert = require('node:assert/strict');
const { execFile } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { before, after } = require('node:test');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '..', '..');
const webDir = process.env.ARITH_WEB_DIR ? path.resolve(process.env.ARITH_WEB_DIR) : path.join(root, 'build', 'web');
const tracePath = process.env.ARITH_TRACE
  ? path.resolve(process.env.ARITH_TRACE)
  : path.join(root, 'build', 'ci', 'trace', 'arith-trace');
const chromiumPath = process.env.ARITH_CHROMIUM || '/usr/bin/chromium';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json',
};

// A static server of build/web on 127.0.0.1 only, on a free port.
async function startServer(dir = webDir) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let rel = decodeURIComponent(url.pathname);
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.join(dir, path.normalize(rel));
    if (!file.startsWith(dir + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return { origin, url: `${origin}/index.html`, close: () => new Promise((r) => server.close(r)) };
}

function fileUrl(dir = webDir) {
  return pathToFileURL(path.join(dir, 'index.html')).href;
}

function launch() {
  return chromium.launch({ executablePath: chromiumPath, args: ['--no-sandbox'] });
}

// A page with its guards: every request that is neither a file nor the local
// server is refused and remembered, as are console errors, uncaught errors and
// CSP violations. check() fails the test on any of them.
async function guardedPage(browser, { origin = null, width = 1280, height = 900 } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, acceptDownloads: true });
  const outside = [];
  const problems = [];
  const allowed = (url) =>
    url.startsWith('file://') || url.startsWith('data:') || url.startsWith('blob:') ||
    (origin !== null && (url === origin || url.startsWith(origin + '/')));
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (allowed(url)) return route.continue();
    outside.push(url);
    return route.abort('blockedbyclient');
  });
  context.on('request', (request) => {
    if (!allowed(request.url())) outside.push(request.url());
  });
  await context.addInitScript(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (e) => {
      window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`);
    });
  });
  const page = await context.newPage();
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  const check = async () => {
    const violations = await page.evaluate(() => window.__violations).catch(() => []);
    assert.deepEqual(outside, [], 'requests left the page');
    assert.deepEqual(violations, [], 'CSP violations');
    assert.deepEqual(problems, [], 'console errors');
  };
  return { context, page, check, outside, problems };
}

// Opens the page and waits until it says it is usable.
async function open(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => typeof window.arithReady === 'number', null, { timeout: 20000 });
}

// arith-trace with the given arguments; resolves to its output whatever its exit code.
function trace(args) {
  return new Promise((resolve, reject) => {
    execFile(tracePath, args, { encoding: 'buffer', maxBuffer: 64 << 20 }, (err, stdout, stderr) => {
      if (err && typeof err.code !== 'number') {
        reject(err);
        return;
      }
      resolve({ code: err ? err.code : 0, stdout, stderr: stderr.toString('utf8') });
    });
  });
}

// The arguments that give arith-trace the state the page has after the same
// expression was built with these values applied.
function traceArgs(format, expression, values) {
  const args = ['--format', format];
  for (const [name, value] of values) args.push('--set', `${name}=${value}`);
  args.push('--', expression);
  return args;
}

// arith-trace writes a run: in JSON an array of the entries. The page's
// report is of one entry, which in JSON is the object itself.
function oneEntry(format, bytes) {
  if (format !== 'json') return bytes;
  const text = bytes.toString('utf8');
  assert.ok(text.startsWith('[\n') && text.endsWith('\n]\n'), 'arith-trace JSON is an array');
  return Buffer.from(text.slice(2, -3) + '\n', 'utf8');
}

// The first line where two texts part, with its neighbours, for a message.
function firstDifference(expected, actual) {
  const a = expected.split('\n');
  const b = actual.split('\n');
  for (let i = 0; i < Math.max(a.length, b.length); ++i) {
    if (a[i] !== b[i]) {
      return `line ${i + 1}:\n  native: ${JSON.stringify(a[i])}\n  page:   ${JSON.stringify(b[i])}`;
    }
  }
  return 'no difference';
}

// What a user does on the page.
const prompt = 'Введите Выражение';
const typicalTokens = ' |a|  |+|  |b|  |*|  |2| ';

async function value(page, id) {
  return page.locator(`#${id}`).inputValue();
}

// The value input of an operand's row: named by the operand.
function operandInput(page, name) {
  return page.locator('#StringGrid2').getByLabel(name, { exact: true });
}

async function build(page, expression) {
  await page.locator('#Edit1').fill(expression);
  await page.locator('#Button1').click();
}

async function giveValues(page, values) {
  for (const [name, text] of values) await operandInput(page, name).fill(text);
  await page.locator('#Button4').click();
}

// The typical use: a+b*2 with a = 3 and b = 4 gives 11.
async function typicalUse(page) {
  await page.keyboard.type('a+b*2'); // no click first: the prompt is selected at start
  await page.locator('#Button1').click();
  await giveValues(page, [['a', '3'], ['b', '4']]);
  await page.locator('#Button3').click();
}

async function announced(page) {
  return (await page.locator('#Announce').textContent()).trim();
}

function haveBuild() {
  return fs.existsSync(path.join(webDir, 'index.html')) && fs.existsSync(path.join(webDir, 'arith.js'));
}

// A browser and a local server for the tests of one file: made before them,
// closed after them. Read shared.browser and shared.server inside a test;
// a hook of the file's own awaits shared.ready, as node runs the hooks of a
// file side by side.
function sharedBrowser() {
  const shared = { browser: null, server: null };
  let made;
  shared.ready = new Promise((resolve, reject) => { made = { resolve, reject }; });
  shared.ready.catch(() => {}); // said by the hook that failed
  before(async () => {
    try {
      assert.ok(haveBuild(), `no page in ${webDir}: run scripts/web`);
      shared.browser = await launch();
      shared.server = await startServer();
      made.resolve();
    } catch (e) {
      made.reject(e);
      throw e;
    }
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

// A guarded page of the shared browser with the page opened from the shared server.
async function openGuarded(shared, options = {}) {
  await shared.ready;
  const g = await guardedPage(shared.browser, { origin: shared.server.origin, ...options });
  await open(g.page, shared.server.url);
  return g;
}

module.exports = {
  root, webDir, tracePath, startServer, fileUrl, launch, guardedPage, open, trace, traceArgs, oneEntry,
  firstDifference, haveBuild, sharedBrowser, openGuarded, prompt, typicalTokens, value, operandInput, build, giveValues, typicalUse, announced,
};
