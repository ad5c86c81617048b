// Files dropped on the list page come in as runs: the page sends the file's bytes to the
// program, which imports them as the open dialog would.
const { execFileSync } = require('child_process');
const { test, expect } = require('@playwright/test');
const { startServer, listPage, exePath } = require('./server');

let server;
test.beforeAll(async () => { server = await startServer(); });
test.afterAll(async () => server && server.stop());

const storedRuns = () => execFileSync(exePath(), ['runs', '--data-dir', server.dataDir]).toString();

test('a GPX file dropped on the list page is stored as a run', async ({ page }) => {
  const list = await listPage(page, server);
  const points = [];
  for (let i = 0; i < 30; i++) {
    const t = new Date(Date.UTC(2019, 3, 7, 6, 0, i * 10)).toISOString().replace('.000', '');
    points.push(`<trkpt lat="${35.68 + i * 1e-4}" lon="139.76"><time>${t}</time></trkpt>`);
  }
  const gpx = `<?xml version="1.0"?><gpx version="1.1" creator="e2e"><trk><trkseg>${points.join('')}</trkseg></trk></gpx>`;
  await list.locator('body').evaluate((body, text) => {
    const dt = new DataTransfer();
    dt.items.add(new File([text], 'dropped.gpx', { type: 'application/gpx+xml' }));
    for (const type of ['dragover', 'drop']) {
      body.dispatchEvent(new DragEvent(type, { dataTransfer: dt, bubbles: true, cancelable: true }));
    }
  }, gpx);
  await expect.poll(storedRuns, { timeout: 15000 }).toContain('2019-04-07');
  await expect(page.locator('iframe.dv-dialog')).toHaveCount(0);  // nothing refused
});
