// Every route of the calendar's year on the list page's map: drawn together on a canvas,
// a click on a line opens its run (its day, its row, its line), and the single-run map
// comes back.
const { test, expect } = require('@playwright/test');
const { startServer, listPage, dataWithRuns, showLastRunDay } = require('./server');

let server;
test.beforeAll(async () => { server = await startServer({ dataDir: dataWithRuns() }); });
test.afterAll(async () => { if (server) expect((await server.stop()).code).toBe(0); });

test("the year's routes show together and a click on one opens its run", async ({ page }, info) => {
  const f = await listPage(page, server);
  await showLastRunDay(f);
  const map = page.frames().find((x) => x.url().includes('/Html/maps.html'));
  await f.locator('#allroutes').click();
  await expect.poll(async () => Number(await map.locator('html').getAttribute('data-routes'))).toBeGreaterThan(0);
  await page.screenshot({ path: info.outputPath('routes.png') });

  // The middle of the first route, where the page draws it.
  const at = await map.evaluate(() => {
    const line = routes.getLayers()[0];
    const pts = line.getLatLngs();
    const p = map.latLngToContainerPoint(pts[Math.floor(pts.length / 2)]);
    return { x: p.x, y: p.y };
  });
  await map.locator('#map').click({ position: at });
  await expect(f.locator('widget[id="6000"] img[src*="211.png"]')).toHaveCount(1);
  await expect(map.locator('html')).toHaveAttribute('data-routes', '0');
  await expect.poll(async () => Number(await map.locator('html').getAttribute('data-line-points'))).toBeGreaterThan(1);

  // The button again: the routes go.
  await f.locator('#allhistory').click();
  await expect.poll(async () => Number(await map.locator('html').getAttribute('data-routes'))).toBeGreaterThan(0);
  await f.locator('#allhistory').click();
  await expect(map.locator('html')).toHaveAttribute('data-routes', '0');
});
