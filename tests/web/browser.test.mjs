// The page in a real browser, as a learner uses it: Debian's chromium opens it, the opening's
// title is drawn, the learner reads the pages and goes through the from-decimal section into
// dechex, converts 255.5, and leaves by "Выход". The graphics screen is checked by the
// screenshot's pixels against the frame the headless console draws for the same keys, and
// again when a larger window and a zoom change the terminal's font.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { chromium } from 'playwright-core';
import {
  boxOf, eventually, headlessSnapshot, hexColour, kPalette, readPng, scaledDifferences, sixelPictureSize, withServer,
} from './support.mjs';

const kStep = { timeout: 30000, interval: 50 };

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    return '/usr/bin/chromium';
  }
}

// The learner's browser, with a profile of its own that is thrown away after.
async function openBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tutor-web-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    viewport: { width: 1000, height: 700 },
    deviceScaleFactor: 1,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  return {
    context,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// What the page shows: the terminal's rows as text, the menu bar, the notice.
const page_ = {
  rows: (page) => page.evaluate(() => [...document.querySelectorAll('.xterm-rows > div')].map((r) => r.textContent)),
  // Which of the menu rows 4..10 holds the bar, yellow on blue; 0: none.
  bar: (page) => page.evaluate(() => {
    const rows = [...document.querySelectorAll('.xterm-rows > div')];
    for (let item = 1; item <= 7; ++item) {
      for (const span of rows[item + 2]?.querySelectorAll('span') ?? []) {
        const style = getComputedStyle(span);
        if (style.backgroundColor === 'rgb(0, 0, 170)' && style.color === 'rgb(255, 255, 85)' &&
          span.textContent.trim()) return item;
      }
    }
    return 0;
  }),
  notice: (page) => page.evaluate(() => {
    const notice = document.getElementById('notice');
    const button = document.getElementById('again');
    return notice.hidden ? null : {
      text: document.getElementById('notice-text').textContent,
      button: button.hidden ? '' : button.textContent,
    };
  }),
  // Where the terminal's first cell is on the page, and its cells' size.
  screen: (page) => page.evaluate(() => {
    const box = document.querySelector('.xterm-screen').getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width / 80, height: box.height / 30 };
  }),
};

async function picture(page) {
  return readPng(await page.screenshot());
}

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
    const browser = await openBrowser();
    try {
      const page = browser.context.pages()[0] ?? await browser.context.newPage();
      const faults = [];
      const told = [];  // what the page told the server of itself
      page.on('websocket', (socket) => socket.on('framesent', ({ payload }) => {
        if (typeof payload === 'string') told.push(payload);
      }));
      page.on('pageerror', (error) => faults.push(`page error: ${error.message}`));
      page.on('console', (message) => {
        if (message.type() === 'error') faults.push(`console: ${message.text()}`);
      });
      await page.addInitScript(() => {
        document.addEventListener('securitypolicyviolation', (event) => {
          console.error(`policy: ${event.effectiveDirective} ${event.sourceFile}:${event.lineNumber}`);
        });
      });
      await page.goto(server.url);
      assert.equal(await page.title(), 'Системы счисления');

      // The session has begun once tutor's first output has taken the notice away.
      await page.waitForSelector('.xterm-screen');
      await eventually(async () => (await page_.notice(page)) === null, { ...kStep, what: 'the session to begin' });
      // Where the terminal is and the size its cells have; the frame fills its 80 x 30 cells,
      // scaled by the console, keeping its shape.
      let screen;
      let size;
      const measure = async () => {
        screen = await page_.screen(page);
        assert.ok(Number.isInteger(screen.left) && Number.isInteger(screen.top), JSON.stringify(screen));
        assert.ok(Number.isInteger(screen.width) && Number.isInteger(screen.height), JSON.stringify(screen));
        size = sixelPictureSize(screen.width, screen.height);
      };
      await measure();
      const first = screen;
      const shot = () => picture(page);
      // Waits until the graphics screen on the page is the frame, pixel for pixel as scaled (the
      // picture's colours come through sixel in percent: a unit or two off).
      const showsFrame = async (frame, what) => {
        await eventually(async () =>
          scaledDifferences(frame.picture, await shot(), screen.left, screen.top, size) === 0, { ...kStep, what });
      };
      const digitShown = async (box, what) => {
        const seen = await shot();
        assert.equal(scaledDifferences(over.picture, seen, screen.left, screen.top, size, box), 0, what);
      };

      // The opening: its title in yellow stroked lettering across the top of the picture.
      await eventually(async () => {
        const seen = await shot();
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
      await eventually(async () => (await page_.rows(page)).join('').includes('Древней'), { ...kStep, what: 'the first page' });
      for (let i = 0; i < 4; ++i) await page.keyboard.press('Space');
      await eventually(async () => (await page_.bar(page)) === 1, { ...kStep, what: 'the main menu' });
      for (let i = 0; i < 3; ++i) await page.keyboard.press('ArrowDown');
      await eventually(async () => (await page_.bar(page)) === 4, { ...kStep, what: '"Перевод из десятичной"' });
      await page.keyboard.press('Enter');
      await eventually(async () => (await page_.bar(page)) === 0, { ...kStep, what: "the section's page" });
      await page.keyboard.press('Space');
      await page.keyboard.press('Space');
      await eventually(async () => (await page_.bar(page)) === 1, { ...kStep, what: 'the section menu' });
      assert.ok((await page_.rows(page)).some((r) => r.includes('Из 10-ной в 16-ную')));
      for (let i = 0; i < 5; ++i) await page.keyboard.press('ArrowDown');
      await eventually(async () => (await page_.bar(page)) === 6, { ...kStep, what: '"Из 10-ной в 16-ную"' });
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

      // A larger window: a larger font, and the picture drawn afresh for its cells, filling
      // them, pixel for pixel as scaled (the terminal's own enlargement of the old one is not).
      const resized = async (what) => {
        await eventually(async () => (await page_.screen(page)).width !== screen.width, { ...kStep, what });
        await measure();
        assert.equal(told.at(-1), `size 80 30 ${screen.width * 80} ${screen.height * 30}`);
      };
      await page.setViewportSize({ width: 1400, height: 1000 });
      await resized('a larger font');
      assert.ok(screen.width > first.width, JSON.stringify(screen));
      const larger = screen;
      await showsFrame(frames[6], 'the picture for larger cells');
      // Zoomed to 110 %, where no font has cells of whole pixels: the page says no pixels (the
      // program then sends whole pictures, which land right at any cells), and the session
      // goes on.
      const cdp = await browser.context.newCDPSession(page);
      await cdp.send('Emulation.setDeviceMetricsOverride',
        { width: 1273, height: 909, deviceScaleFactor: 1.1, mobile: false });
      await eventually(() => told.at(-1) === 'size 80 30 0 0', { ...kStep, what: 'no pixels told at 110 %' });
      await cdp.send('Emulation.setDeviceMetricsOverride',
        { width: 1400, height: 1000, deviceScaleFactor: 1, mobile: false });
      await eventually(() => told.at(-1) === `size 80 30 ${larger.width * 80} ${larger.height * 30}`,
        { ...kStep, what: 'the larger cells told again' });
      await measure();
      assert.deepEqual(screen, larger);
      assert.equal(await page_.notice(page), null);
      await showsFrame(frames[6], 'the picture for larger cells again');
      // The window as it was: the picture as it was.
      await page.setViewportSize({ width: 1000, height: 700 });
      await resized('the first font again');
      assert.deepEqual(screen, first);
      await showsFrame(frames[6], 'the picture for the first cells again');
      await page.keyboard.type('x');
      await showsFrame(frames[7], '"Convert another ?"');
      await page.keyboard.type('n');

      // Back in the section menu, then "Выход" twice: tutor ends and the page says so.
      await eventually(async () => (await page_.bar(page)) === 6, { ...kStep, what: 'the section menu again' });
      await page.keyboard.press('ArrowDown');
      await eventually(async () => (await page_.bar(page)) === 7, { ...kStep, what: 'its "Выход"' });
      await page.keyboard.press('Enter');
      const back = await eventually(async () => (await page_.rows(page)).some((r) => r.includes('Перевод из десятичной')) &&
        page_.bar(page), { ...kStep, what: 'the main menu again' });
      for (let i = back; i < 7; ++i) await page.keyboard.press('ArrowDown');
      await eventually(async () => (await page_.bar(page)) === 7, { ...kStep, what: 'the main "Выход"' });
      await page.keyboard.press('Enter');
      const ended = await eventually(() => page_.notice(page), { ...kStep, what: 'the ended notice' });
      assert.deepEqual(ended, { text: 'Программа завершила работу.', button: 'Начать заново' });
      // Every word the page itself shows or says is Russian.
      const words = await page.evaluate(() => [document.title, document.body.innerText,
        ...[...document.querySelectorAll('[aria-label], [title], [placeholder]')]
          .map((e) => e.getAttribute('aria-label') ?? e.getAttribute('title') ?? e.getAttribute('placeholder'))].join(' '));
      assert.doesNotMatch(words, /[A-Za-z]/, words);
      await eventually(() => /session 1 ended after [\d.]+ s: tutor ended \(exit 0\)$/m.test(server.log),
        { what: 'the end in the log' });

      assert.deepEqual(faults, [], 'no errors and nothing the policy refused');

      // Again: a new session from the start; then the server stops, and is gone.
      await page.click('#again');
      await eventually(async () => (await page_.notice(page)) === null, { ...kStep, what: 'a new session' });
      await eventually(() => / session 2 started$/m.test(server.log), { what: 'the second session' });
      const { code } = await server.stop();
      assert.equal(code, 0);
      assert.deepEqual(await eventually(() => page_.notice(page), { ...kStep, what: 'the stopped notice' }),
        { text: 'Сервер остановлен.', button: 'Подключиться снова' });
      await page.click('#again');
      await eventually(async () => (await page_.notice(page))?.text === 'Нет связи с сервером.',
        { ...kStep, what: 'the server gone' });
      assert.deepEqual(server.leftovers(), []);
    } finally {
      await browser.close();
    }
  });
});
