'use strict';
// Run by hand (node web/tests/bench.js after scripts/web and scripts/web-test's
// npm ci): the time from navigation to a usable page on a local server, the
// gzipped size of what the page loads, and the whole job of the benchmark
// expressions (build and evaluate) in the page against the native
// arith_bench. Prints the figures and the goals beside them.

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('./harness');

// bench/ArithBench.cpp's cases, with its values 1.5, 2.5, ... for a..h.
const cases = [
  { label: 'short', expression: 'a+b*2', variables: 'a,b' },
  { label: 'medium', expression: '(a+b)*c-d/e^2', variables: 'a,b,c,d,e' },
  { label: 'long', expression: '(a+b)*c-d/(e^2+f)*(g-h)+12*(a-1)/(b+c^2)+7/(f+g*h)', variables: 'a,b,c,d,e,f,g,h' },
];
const navigations = 15;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function timeToInteractive(browser, server) {
  const times = [];
  for (let i = 0; i < navigations; ++i) {
    const g = await h.guardedPage(browser, { origin: server.origin });
    await h.open(g.page, server.url);
    times.push(await g.page.evaluate(() => window.arithReady));
    await g.check();
    await g.context.close();
  }
  return times;
}

function gzippedSizes() {
  const files = ['arith.js', 'arith.wasm'].map((f) => path.join(h.webDir, f)).filter((f) => fs.existsSync(f));
  return files.map((f) => {
    const data = fs.readFileSync(f);
    return { file: path.basename(f), raw: data.length, gzipped: zlib.gzipSync(data, { level: 9 }).length };
  });
}

// Nanoseconds per build plus evaluate, the median of five timings of a loop
// long enough to take a quarter of a second.
async function pageJob(browser, server) {
  const g = await h.guardedPage(browser, { origin: server.origin });
  await h.open(g.page, server.url);
  const result = await g.page.evaluate(async (cases) => {
    const M = await window.ArithModule();
    const out = {};
    for (const c of cases) {
      const s = new M.Session();
      s.build(c.expression);
      c.variables.split(',').forEach((name, i) => {
        const said = s.setValueText(name, String(1.5 + i));
        if (said !== 'given') throw new Error(`${name}: ${said}`);
      });
      const check = JSON.parse(s.evaluate());
      if (!check.ok) throw new Error(`${c.expression}: ${check.error}`);
      let n = 1;
      for (;;) {
        const t0 = performance.now();
        for (let i = 0; i < n; ++i) { s.build(c.expression); s.evaluate(); }
        if (performance.now() - t0 > 250) break;
        n *= 2;
      }
      const runs = [];
      for (let r = 0; r < 5; ++r) {
        const t0 = performance.now();
        for (let i = 0; i < n; ++i) { s.build(c.expression); s.evaluate(); }
        runs.push(((performance.now() - t0) * 1e6) / n);
      }
      runs.sort((a, b) => a - b);
      out[c.label] = runs[2];
      s.delete();
    }
    return out;
  }, cases);
  await g.check();
  await g.context.close();
  return result;
}

// Medians of five, in nanoseconds by benchmark name and case, from one of
// the optimised native benchmarks (built when missing).
function nativeRun(target, filter) {
  const bench = path.join(h.root, 'build', 'bench', 'bench', target);
  if (!fs.existsSync(bench)) {
    execFileSync('cmake', ['--preset', 'bench'], { cwd: h.root, stdio: 'inherit' });
    execFileSync('cmake', ['--build', '--preset', 'bench', '-j', '6', '--target', target],
      { cwd: h.root, stdio: 'inherit' });
  }
  // The benchmark prints its own table; the figures come from the file.
  const file = path.join(fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'arith-bench-')), 'job.json');
  execFileSync(bench, [`--benchmark_filter=${filter}`, `--benchmark_out=${file}`, '--benchmark_out_format=json',
    '--benchmark_min_time=0.2', '--benchmark_repetitions=5', '--benchmark_report_aggregates_only=true'],
  { stdio: ['ignore', 'ignore', 'inherit'] });
  const out = fs.readFileSync(file, 'utf8');
  fs.rmSync(path.dirname(file), { recursive: true });
  const figures = {};
  for (const b of JSON.parse(out).benchmarks) {
    if (b.aggregate_name !== 'median') continue;
    const [name, index] = b.run_name.split('/');
    const scale = { ns: 1, us: 1e3, ms: 1e6 }[b.time_unit];
    (figures[name] ??= {})[cases[Number(index)].label] = b.real_time * scale;
  }
  return figures;
}

// The page's own calls natively (session_bench: the session's build and
// evaluate with their JSON answers), the same work; and for scale
// arith_bench's Job (no recorder) and JobRecorded (every step kept).
function nativeJob() {
  return { ...nativeRun('session_bench', '^SessionJob/'), ...nativeRun('arith_bench', '^Job(Recorded)?/') };
}

async function main() {
  const browser = await h.launch();
  const server = await h.startServer();
  try {
    const tti = await timeToInteractive(browser, server);
    const sizes = gzippedSizes();
    // The native side before and after the page, the faster of the two:
    // the machine's load moves between runs, and the ratio is not to gain by it.
    const before = nativeJob();
    const page = await pageJob(browser, server);
    const after = nativeJob();
    const native = {};
    for (const name of Object.keys(before)) {
      native[name] = {};
      for (const label of Object.keys(before[name])) native[name][label] = Math.min(before[name][label], after[name][label]);
    }

    const ttiMedian = median(tti);
    const ttiMax = Math.max(...tti);
    console.log(`Chromium ${browser.version()}, ${new Date().toISOString().slice(0, 10)}`);
    console.log(`time to interactive over ${navigations} navigations: median ${ttiMedian.toFixed(0)} ms, ` +
      `slowest ${ttiMax.toFixed(0)} ms (goal under 300 ms: ${ttiMax < 300 ? 'met' : 'missed'})`);
    const total = sizes.reduce((a, s) => a + s.gzipped, 0);
    for (const s of sizes) console.log(`${s.file}: ${(s.raw / 1024).toFixed(1)} KiB, gzipped ${(s.gzipped / 1024).toFixed(1)} KiB`);
    console.log(`gzipped in all: ${(total / 1024).toFixed(1)} KiB (goal under 400 KB: ${total < 400000 ? 'met' : 'missed'})`);
    console.log('| case | page, ns | native session, ns | page / native session | native Job, ns | native JobRecorded, ns |');
    console.log('|---|---|---|---|---|---|');
    let worst = 0;
    for (const c of cases) {
      const same = native.SessionJob[c.label];
      worst = Math.max(worst, page[c.label] / same);
      console.log(`| ${c.label} \`${c.expression}\` | ${page[c.label].toFixed(0)} | ${same.toFixed(0)} | ` +
        `${(page[c.label] / same).toFixed(2)} | ${native.Job[c.label].toFixed(0)} | ${native.JobRecorded[c.label].toFixed(0)} |`);
    }
    console.log(`worst ratio to the same calls natively ${worst.toFixed(2)} ` +
      `(goal at most 3: ${worst <= 3 ? 'met' : 'missed'})`);
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
