// The program in English, as a user whose language is English meets it: the calendar, a run
// opened, the records, the settings, a download and a message dialog, with no Japanese
// letter anywhere on screen (texts and tooltips of every frame).
const { test, expect } = require('@playwright/test');
const { startServer, openApp, dataWithRuns, showLastRunDay } = require('./server');

let server;
test.beforeAll(async () => {
  server = await startServer({
    dataDir: dataWithRuns(), args: ['--simulate-watch'],
    env: { LANG: 'en_US.UTF-8', LANGUAGE: '', LC_ALL: '', LC_MESSAGES: '' },
  });
});
test.afterAll(async () => { if (server) expect((await server.stop()).code).toBe(0); });

const kJapanese = /[\u3040-\u30ff\u4e00-\u9fff]/;

// Every text and tooltip of every frame that shows; what was found in Japanese.
async function japaneseOnScreen(page) {
  const found = [];
  for (const frame of page.frames()) {
    const texts = await frame.evaluate(() => {
      const out = [document.body ? document.body.innerText : ''];
      for (const el of document.querySelectorAll('[title]')) out.push(el.getAttribute('title'));
      return out;
    }).catch(() => []);
    for (const t of texts) for (const line of t.split('\n')) if (/[\u3040-\u30ff\u4e00-\u9fff]/.test(line)) found.push(line);
  }
  return found;
}

test('every page and dialog speaks English', async ({ page }, info) => {
  const { main, page1 } = await openApp(page, server.url);
  await expect(main.locator('#download')).toContainText('Download');
  await showLastRunDay(page1);
  await expect(page1.locator('#tracknum')).toHaveText(/^Runs: \d+$/);
  await page1.locator('widget[id="6000"] .dv-lv-row').first().dblclick();
  await expect(page1.locator('widget[id="6000"] img[src*="211.png"]')).toHaveCount(1);
  await page.screenshot({ path: info.outputPath('runs.png') });
  expect(await japaneseOnScreen(page)).toEqual([]);

  await page1.locator('#ltab2').click();
  await expect(page1.locator('widget[id="6004"] .dv-lv-header')).toContainText('Latitude');
  await page1.locator('#ltab3').click();
  await expect(page1.locator('#splitrows tr').first()).toBeVisible();
  expect(await japaneseOnScreen(page)).toEqual([]);

  // The open dialog with a pattern per kind of file and one for all.
  await page1.locator('#tkopen').click();
  const files = page.frameLocator('iframe.dv-dialog');
  await expect(files.locator('#fdFilter option')).toHaveText(['Track Files (*.trk)', 'GPX Files (*.gpx)',
    'TCX Files (*.tcx)', 'FIT Files (*.fit)', 'Run Files (*.trk;*.gpx;*.tcx;*.fit)', 'All Files (*.*)']);
  await page.screenshot({ path: info.outputPath('open.png') });
  expect(await japaneseOnScreen(page)).toEqual([]);
  await files.locator('#fdCancel').click();
  await expect(page.locator('iframe.dv-dialog')).toHaveCount(0);

  await main.click('#tabrec');
  await expect(main.locator('#tabrec-s')).toBeVisible();
  const records = page.frame({ name: 'records' });
  await expect(records.locator('#totals legend')).toHaveText('Totals');
  await expect(records.locator('#best1-time')).toHaveText(/\d/);
  await page.screenshot({ path: info.outputPath('records.png') });
  expect(await japaneseOnScreen(page)).toEqual([]);

  await main.click('#tab2');
  await expect(page.frame({ name: 'page2' }).locator('#onsetsave')).toHaveText('Save settings');
  await page.screenshot({ path: info.outputPath('settings.png') });
  expect(await japaneseOnScreen(page)).toEqual([]);

  // A download: its dialog's progress line, then the message of the erase question.
  await main.click('#download');
  await expect(page.locator('iframe.dv-dialog')).toHaveCount(0, { timeout: 30000 });
  await main.click('#dellog');
  const dialog = page.frameLocator('iframe.dv-dialog');
  await expect(dialog.locator('#MsgText1')).toHaveText('Erase the logs on the watch?');
  await page.screenshot({ path: info.outputPath('question.png') });
  expect(await japaneseOnScreen(page)).toEqual([]);
  await dialog.locator('#MsgBtn', { hasText: 'No' }).click();
  await expect(page.locator('iframe.dv-dialog')).toHaveCount(0);
});

test('the help page is the English one at the same address', async ({ page }) => {
  await openApp(page, server.url, []);
  await page.goto(server.origin + '/help/index.html');
  await expect(page.locator('h2').first()).toHaveText('About DORVATH');
  expect(kJapanese.test(await page.locator('body').innerText())).toBe(false);
});
