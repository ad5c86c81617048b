// Every route on the map in chromium: ten years of runs (3,650, made by bench/routes with
// DORVATH_BENCH_KEEP=DIR) drawn at once after "all time" is pressed, beside the same map
// drawing one run's line after its double-click, in the same browser and run. Medians of 5.
//   DORVATH_BENCH_KEEP=/tmp/ten build-release/bench/routes
//   node bench/startup/routes.js /tmp/ten [BUILD_DIR]
// Run by hand; nothing here is asserted.
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const root = path.join(__dirname, '..', '..');
const source = process.argv[2];
const build = process.argv[3] || ['build-release', 'build'].map((b) => path.join(root, b))
  .find((b) => fs.existsSync(path.join(b, 'dorvath')));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function main() {
  if (!source || !fs.existsSync(path.join(source, 'velcan.db'))) throw new Error('usage: routes.js DIR_WITH_VELCAN_DB [BUILD_DIR]');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dorvath-routes-'));
  fs.copyFileSync(path.join(source, 'velcan.db'), path.join(dir, 'velcan.db'));
  const child = spawn(path.join(build, 'dorvath'), ['--serve', '--data-dir', dir, '--port', '0',
    '--tile-server', 'http://127.0.0.1:9/{z}/{x}/{y}.png'], { stdio: ['ignore', 'pipe', 'inherit'],
    env: Object.assign({}, process.env, { XDG_CACHE_HOME: dir }) });
  const url = await new Promise((resolve) => {
    let out = '';
    child.stdout.on('data', (d) => { out += d; const m = /Open (\S+)/.exec(out); if (m) resolve(m[1]); });
  });
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox',
    '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync'] });
  const page = await browser.newPage({ viewport: { width: 900, height: 620 } });
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.dvConnected === '1');
  const list = () => page.frame({ name: 'page1' });
  const map = () => page.frames().find((f) => f.url().includes('/Html/maps.html'));
  for (let i = 0; i < 100 && !(list() && map()); i++) await page.waitForTimeout(100);
  // A month with runs: back from this one until the calendar marks a day.
  const cells = list().locator('widget[id="5000"] .dv-i').filter({ hasNotText: /./ });
  const markedCount = () => cells.evaluateAll((els) => els.filter((e) => getComputedStyle(e).backgroundColor === 'rgb(255, 128, 64)').length);
  for (let i = 0; i < 200 && (await markedCount()) === 0; i++) await list().click('#lastmon');
  const routes = [], line = [], inPage = [];
  for (let i = 0; i < 5; i++) {
    // All time on, measured from the click to the lines drawn; then off.
    const t0 = Date.now();
    await list().click('#allhistory');
    await map().waitForFunction(() => Number(document.documentElement.dataset.routes) > 0, null, { timeout: 60000 });
    routes.push(Date.now() - t0);
    inPage.push(Number(await map().evaluate(() => document.documentElement.dataset.routesMs)));
    await list().click('#allhistory');
    await map().waitForFunction(() => document.documentElement.dataset.routes === '0');
    // One run: a day with runs, its first row double-clicked, to its line drawn.
    const at = await cells.evaluateAll((els) => els.findIndex((e) => getComputedStyle(e).backgroundColor === 'rgb(255, 128, 64)'));
    await cells.nth(at).click({ force: true });
    await list().locator('widget[id="6000"] .dv-lv-row').first().waitFor();
    const before = await map().evaluate(() => document.documentElement.dataset.lineAt || '');
    const t1 = Date.now();
    await list().locator('widget[id="6000"] .dv-lv-row').first().dblclick();
    await map().waitForFunction((b) => (document.documentElement.dataset.lineAt || '') !== b, before, { timeout: 60000 });
    line.push(Date.now() - t1);
  }
  console.log(`every route of ten years, click to drawn: median ${median(routes.slice(1))} ms (target < 1000 ms; the first, ${routes[0]} ms, also reads the database cold); of it in the map page (fetch, parse, draw): ${median(inPage.slice(1))} ms`);
  console.log(`one run's line after its double-click: median ${median(line)} ms; ratio ${(median(routes.slice(1)) / median(line)).toFixed(2)}`);
  await browser.close();
  child.kill('SIGTERM');
  fs.rmSync(dir, { recursive: true, force: true });
}

main().catch((e) => { console.error(e); process.exit(1); });
