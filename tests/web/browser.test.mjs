// The page in a real browser, as a learner uses it: Debian's chromium opens it, the opening's
// title is drawn, the learner reads the pages and goes through the from-decimal section into
// dechex, converts 255.5, and leaves by "Выход". The graphics screen is checked by the
// screenshot's pixels against the frame the headless console draws for the same keys, and
// again when a larger window and a zoom show the terminal at other sizes.
import assert from 'node:assert/strict';
import test from 'node:test';
import { kStep, launchBrowser, openPage, screenshot, sessionBegun, shown } from './browser.mjs';
import {
  boxOf, eventually, headlessSnapshot, hexColour, kPalette, readPng, scaledDifferences, sixelPictureSize, withServer,
} from './support.mjs';

test('a learner converts 255.5 in dechex in the browser', async () => {
  // The frames dechex draws, headless, for each step of the keys the learner will type.
  const steps = ['', 'n', '255.5\r', 'x', 'x', 'x', 'x', 'x'];
  const frames = steps.map((_, i) => headlessSnapshot('dechex', steps.slice(0, i + 1).join('')));
  const over = frames[6];
  assert.ok(over.lettering.some((l) => l.endsWith(' Convertion is over')));
  // The digits as the frame has them: F at (620, 190) and (600, 190) in yellow, 8 at (25, 270)
  // in light green.
  const digit = (x, y, colour) => {
    assert.ok(over.lettering.includes(`${x} ${y} ${colour} 1 4 ${x === 25 ? '8' : 'F'}`));
    const box = boxOf(over.picture, hexColour(kPalette[colour]), x + 8, y + 12, 10);
    assert.ok(box, `no digit at ${x}, ${y} in the frame`);
    return box;
  };
  const digits = { first: digit(620, 190, 14), second: digit(600, 190, 14), fraction: digit(25, 270, 10) };

  await withServer([], async (server) => {
    const browser = await launchBrowser();
    try {
      const { context, page, told, faults } = await openPage(browser, server.url);
      assert.equal(await page.title(), 'Системы счисления');
      await sessionBegun(page);
      // The terminal's own pixels, 8 x 17 a cell, fixed: the page told the server so once.
      assert.deepEqual(told.filter((m) => typeof m === 'string' && !m.startsWith('ping')),
        ['hello 80 30 640 510']);
      // Where the terminal is and how many screen pixels each of its own has; the frame
      // fills its 80 x 30 cells, one of its pixels a pixel of the terminal's.
      let screen;
      let size;
      const measure = async () => {
        screen = await shown.screen(page);
        for (const length of [screen.left, screen.top, screen.width, screen.height])
          assert.ok(Math.abs(length - Math.round(length)) < 0.01, JSON.stringify(screen));
        const picture = sixelPictureSize(8, 17);
        const scale = Math.round(screen.width / 8);
        size = { width: picture.width * scale, height: picture.height * scale };
        screen = { left: Math.round(screen.left), top: Math.round(screen.top),
          width: Math.round(screen.width), height: Math.round(screen.height) };
      };
      await measure();
      assert.deepEqual([screen.width, screen.height], [8, 17]);
      // Waits until the graphics screen on the page is the frame, pixel for pixel as shown
      // (the picture's colours come through sixel in percent: a unit or two off).
      // The screen's own pixels: at an emulated zoom, as the devtools protocol takes them.
      let shot = () => screenshot(page);
      const showsFrame = async (frame, what) => {
        await eventually(async () =>
          scaledDifferences(frame.picture, await shot(), screen.left, screen.top, size) === 0, { ...kStep, what });
      };
      const digitShown = async (box, what) => {
        const seen = await screenshot(page);
        assert.equal(scaledDifferences(over.picture, seen, screen.left, screen.top, size, box), 0, what);
      };

      // The opening: its title in yellow stroked lettering across the top of the picture.
      await eventually(async () => {
        const seen = await screenshot(page);
        const yellow = hexColour(kPalette[14]);
        let count = 0;
        for (let y = 30; y < 90; ++y) {
          for (let x = 200; x < 560; ++x) {
            const [r, g, b] = seen.rgb(screen.left + x, screen.top + y);
            if (Math.abs(r - yellow[0]) + Math.abs(g - yellow[1]) + Math.abs(b - yellow[2]) <= 6) ++count;
          }
        }
        return count > 500;
      }, { ...kStep, what: "the opening's title" });

      // The theory pages, one key each (keys typed ahead wait for the program that reads them).
      await page.keyboard.press('Space');
      await eventually(async () => (await shown.text(page)).includes('Древней'), { ...kStep, what: 'the first page' });
      for (let i = 0; i < 4; ++i) await page.keyboard.press('Space');
      await eventually(async () => (await shown.bar(page)) === 1, { ...kStep, what: 'the main menu' });
      for (let i = 0; i < 3; ++i) await page.keyboard.press('ArrowDown');
      await eventually(async () => (await shown.bar(page)) === 4, { ...kStep, what: '"Перевод из десятичной"' });
      await page.keyboard.press('Enter');
      await eventually(async () => (await shown.bar(page)) === 0, { ...kStep, what: "the section's page" });
      await page.keyboard.press('Space');
      await page.keyboard.press('Space');
      await eventually(async () => (await shown.bar(page)) === 1, { ...kStep, what: 'the section menu' });
      assert.ok((await shown.rows(page)).some((r) => r.includes('Из 10-ной в 16-ную')));
      for (let i = 0; i < 5; ++i) await page.keyboard.press('ArrowDown');
      await eventually(async () => (await shown.bar(page)) === 6, { ...kStep, what: '"Из 10-ной в 16-ную"' });
      await page.keyboard.press('Enter');

      // dechex, every screen of it as the frame has it.
      await showsFrame(frames[0], 'the question');
      await page.keyboard.type('n');
      await showsFrame(frames[1], 'the number asked for');
      await page.keyboard.type('255.5');
      await page.keyboard.press('Enter');
      await showsFrame(frames[2], 'the first digit');
      await digitShown(digits.first, 'the first F');
      await page.keyboard.type('x');
      await showsFrame(frames[3], 'the second digit');
      await digitShown(digits.first, 'the first F beside the second');
      await digitShown(digits.second, 'the second F');
      await page.keyboard.type('x');
      await showsFrame(frames[4], 'the fraction begun');
      await page.keyboard.type('x');
      await showsFrame(frames[5], 'the fraction digit');
      await page.keyboard.type('x');
      await showsFrame(frames[6], 'the end of the conversion');
      for (const [name, box] of Object.entries(digits)) await digitShown(box, `${name} digit on the last screen`);
      if (process.env.TUTOR_WEB_SCREENSHOT) await page.screenshot({ path: process.env.TUTOR_WEB_SCREENSHOT });

      // A window with room for two screen pixels to each of the terminal's: the same picture
      // at twice the size, each of its pixels two by two of the screen's, in its colour.
      const first = screen;
      const settled = async (width, what) => {
        await eventually(async () => Math.abs((await shown.screen(page)).width - width) < 0.01, { ...kStep, what });
        await measure();
      };
      await page.setViewportSize({ width: 1400, height: 1100 });
      await settled(16, 'the terminal at twice the size');
      assert.deepEqual([screen.width, screen.height], [16, 34]);
      await showsFrame(frames[6], 'the picture at twice the size');
      // Zoomed to 125 %, where two screen pixels to each of the terminal's no longer fit: one
      // each, its picture exact, though a pixel of the page is 1.25 of the screen's.
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setDeviceMetricsOverride',
        { width: 1120, height: 800, deviceScaleFactor: 1.25, mobile: false });
      shot = async () => readPng(Buffer.from((await cdp.send('Page.captureScreenshot')).data, 'base64'));
      await settled(8, 'the terminal at 125 %');
      assert.deepEqual([screen.width, screen.height], [8, 17]);
      await showsFrame(frames[6], 'the picture at 125 %');
      await cdp.send('Emulation.clearDeviceMetricsOverride');
      shot = () => screenshot(page);
      await page.setViewportSize({ width: 1000, height: 700 });
      await settled(8, 'the first size again');
      await eventually(async () => {
        await measure();
        return JSON.stringify(screen) === JSON.stringify(first);
      }, { ...kStep, what: `the terminal where it was: ${JSON.stringify(first)}` });
      await showsFrame(frames[6], 'the picture as it was');
      assert.equal(await shown.notice(page), null);
      assert.ok(!told.some((m) => typeof m === 'string' && m.startsWith('size ')), 'the terminal never changed its size');
      await page.keyboard.type('x');
      await showsFrame(frames[7], '"Convert another ?"');
      await page.keyboard.type('n');

      // Back in the section menu, then "Выход" twice: tutor ends and the page says so.
      // "Выход", the last item of each menu.
      const section = await eventually(async () => {
        const menu = await shown.menu(page);
        return menu.bar === 6 && menu;
      }, { ...kStep, what: 'the section menu again' });
      for (let i = section.bar; i < section.items; ++i) await page.keyboard.press('ArrowDown');
      await eventually(async () => (await shown.bar(page)) === section.items, { ...kStep, what: 'its "Выход"' });
      await page.keyboard.press('Enter');
      const main = await eventually(async () => (await shown.rows(page)).some((r) => r.includes('Перевод из десятичной')) &&
        shown.menu(page), { ...kStep, what: 'the main menu again' });
      for (let i = main.bar; i < main.items; ++i) await page.keyboard.press('ArrowDown');
      await eventually(async () => (await shown.bar(page)) === main.items, { ...kStep, what: 'the main "Выход"' });
      await page.keyboard.press('Enter');
      const ended = await eventually(() => shown.notice(page), { ...kStep, what: 'the ended notice' });
      assert.deepEqual(ended, { text: 'Программа завершила работу.', button: 'Начать заново' });
      // Every word the page itself shows or says is Russian.
      const words = await page.evaluate(() => [document.title, document.body.innerText,
        ...[...document.querySelectorAll('[aria-label], [title], [placeholder]')]
          .map((e) => e.getAttribute('aria-label') ?? e.getAttribute('title') ?? e.getAttribute('placeholder'))].join(' '));
      assert.doesNotMatch(words, /[A-Za-z]/, words);
      await eventually(() => /session 1 ended after [\d.]+ s: tutor ended \(exit 0\)$/m.test(server.log),
        { what: 'the end in the log' });

      assert.deepEqual(faults, [], 'no errors and nothing the policy refused');

      // Again: a new session from the start; then the server stops, and is gone: the page
      // tries again by itself.
      await page.click('#again');
      await sessionBegun(page, 'a new session');
      await eventually(() => / session 2 started$/m.test(server.log), { what: 'the second session' });
      const { code } = await server.stop();
      assert.equal(code, 0);
      assert.deepEqual(await eventually(() => shown.notice(page), { ...kStep, what: 'the stopped notice' }),
        { text: 'Сервер остановлен.', button: 'Подключиться снова' });
      await page.click('#again');
      await eventually(async () => (await shown.notice(page))?.text === 'Нет связи с сервером, подключаюсь снова…',
        { ...kStep, what: 'the server gone' });
      assert.deepEqual(server.leftovers(), []);
    } finally {
      await browser.close();
    }
  });
});
