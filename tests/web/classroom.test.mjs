// The page in a real lesson, in Debian's chromium: a link that goes silent and comes back, a
// reload, a tab closed, a tab that never comes back, clicks that would take the keyboard away,
// a phone, the sharpness of the letters at the screens and zooms of a classroom, and the
// page's own answers to the programs on it (its name, pictures by the inline-image escape).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before, describe, test } from 'node:test';
import { kStep, launchBrowser, openPage, screenshot, sessionBegun, shown, storedSession } from './browser.mjs';
import {
  eventually, hexColour, kPalette, readPng, withRelayedServer, withServer, withServerRunning,
} from './support.mjs';

const kNoLink = 'Нет связи с сервером, подключаюсь снова…';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// The process of the session's tutor, as the server's children show it.
function tutorOf(server) {
  return server.sessionProcesses().find((p) => p.ppid === server.pid)?.pid;
}

// From the opening (its picture: no text in the terminal's cells) to the first theory page,
// whole: a key typed ahead waits for the program that reads it.
async function toFirstPage(page, press = () => page.keyboard.press('Space'), what = '') {
  await press();
  await eventually(async () => (await shown.text(page)).includes('цатеричная системы счисления.'),
    { ...kStep, what: `the first page${what}` });
}

// From the opening to the main menu with its bar on `item`.
async function toMenuItem(page, item) {
  await toFirstPage(page);
  for (let i = 0; i < 4; ++i) await page.keyboard.press('Space');
  await eventually(async () => (await shown.bar(page)) === 1, { ...kStep, what: 'the main menu' });
  for (let i = 1; i < item; ++i) await page.keyboard.press('ArrowDown');
  await eventually(async () => (await shown.bar(page)) === item, { ...kStep, what: `item ${item}` });
}

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; ++k) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

// A PNG of `width` x `height`, truecolour, pixel (x, y) in the colour `rgb(x, y)` gives.
function png(width, height, rgb) {
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) rows.set(rgb(x, y), y * (width * 3 + 1) + 1 + x * 3);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

// Two at a time: a browser and the runs of tutor take a loaded machine of two cores.
describe('a lesson in the browser', { concurrency: 2 }, () => {
  test('a link that goes silent: the notice, then the same tutor at the same screen', async () => {
    await withRelayedServer([], async (server, relay) => {
      const { page, faults } = await openPage(browser, relay.origin);
      await sessionBegun(page);
      await toMenuItem(page, 3);
      const before = await shown.rows(page);
      const tutor = tutorOf(server);
      relay.stall();
      const stalled = performance.now();
      await eventually(async () => (await shown.notice(page))?.text === kNoLink, { ...kStep, what: 'the notice' });
      const noticed = performance.now() - stalled;
      assert.ok(noticed < 15000, `noticed after ${noticed} ms`);
      assert.equal((await shown.notice(page)).button, '', 'it comes back by itself');
      relay.flow();
      await eventually(async () => (await shown.notice(page)) === null, { ...kStep, timeout: 45000, what: 'the session back' });
      await eventually(async () => JSON.stringify(await shown.rows(page)) === JSON.stringify(before),
        { ...kStep, what: 'the same screen' });
      assert.equal(tutorOf(server), tutor, 'the same tutor');
      assert.equal(await shown.bar(page), 3);
      await page.keyboard.press('ArrowDown');
      await eventually(async () => (await shown.bar(page)) === 4, { ...kStep, what: 'keys after it' });
      assert.match(server.log, /session 1 resumed$/m);
      assert.equal((server.log.match(/ started$/gm) ?? []).length, 1);
      assert.deepEqual(faults, []);
    });
  });

  test("a reload comes back to the same run; a closed tab's session ends within 10 s", async () => {
    await withServer([], async (server) => {
      const { context, page } = await openPage(browser, server.url);
      await sessionBegun(page);
      await toMenuItem(page, 2);
      const before = await shown.rows(page);
      const session = await storedSession(page);
      const tutor = tutorOf(server);
      await page.reload();
      await sessionBegun(page, 'the session after the reload');
      await eventually(async () => JSON.stringify(await shown.rows(page)) === JSON.stringify(before),
        { ...kStep, what: 'the same screen after the reload' });
      assert.deepEqual(await storedSession(page), session);
      assert.equal(tutorOf(server), tutor);
      assert.ok(!(await page.evaluate(() => location.href)).includes(session.secret), 'no secret in the address');
      await page.close();
      const closed = performance.now();
      await eventually(() => server.sessionProcesses().length === 0, { timeout: 10000, what: 'the session to end' });
      assert.ok(performance.now() - closed < 10000);
      await eventually(() => /session 1 ended after [\d.]+ s: tab closed$/m.test(server.log), { what: 'the log line' });
      assert.ok(!server.log.includes(session.secret), 'no secret in the log');
      await context.close();
    });
  });

  test('a session whose tab never comes back ends after --keep-minutes', async () => {
    await withRelayedServer(['--keep-minutes', '0.05'], async (server, relay) => {
      const { context, page } = await openPage(browser, relay.origin);
      await sessionBegun(page);
      relay.cut();  // the tab's network is gone for good
      await eventually(() => /session 1 kept: tab gone/m.test(server.log), { ...kStep, what: 'the session kept' });
      await eventually(async () => (await shown.notice(page))?.text === kNoLink, { ...kStep, what: 'the notice' });
      await eventually(() => server.sessionProcesses().length === 0, { ...kStep, what: 'the session to end' });
      await eventually(() => /session 1 ended after [\d.]+ s: tab gone and not back within 0.05 min$/m.test(server.log),
        { what: 'the log line' });
      await context.close();
    });
  });

  test('the keyboard stays with the terminal: a click on the margin, the tab come back to', async () => {
    await withServer([], async (server) => {
      const { context, page } = await openPage(browser, server.url, { viewport: { width: 1000, height: 700 } });
      await sessionBegun(page);
      await toMenuItem(page, 1);
      const box = await shown.screen(page);
      for (const [x, y] of [[5, 5], [box.left - 20, 300], [500, box.bottom + 10]]) {
        const item = await shown.bar(page);
        await page.mouse.click(x, y);
        await page.keyboard.press('ArrowDown');
        await eventually(async () => (await shown.bar(page)) === item + 1, { ...kStep, what: `keys after a click at ${x}, ${y}` });
      }
      // Focus taken elsewhere, then the tab come back to.
      await page.evaluate(() => {
        document.activeElement.blur();
        window.dispatchEvent(new Event('focus'));
      });
      await page.keyboard.press('ArrowUp');
      await eventually(async () => (await shown.bar(page)) === 3, { ...kStep, what: 'keys after coming back' });
      await context.close();
    });
  });

  test("the class's code shows as it is typed, and can be hidden", async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tutor-web-code-'));
    fs.writeFileSync(path.join(folder, 'code'), 'Пи-314\n');
    try {
      await withServer(['--access-code-file', path.join(folder, 'code')], async (server) => {
        const { context, page } = await openPage(browser, server.url);
        await page.waitForSelector('#code:visible');
        await page.keyboard.type('Пи-31');  // the field has the keyboard
        const field = () => page.evaluate(() => ({ type: document.getElementById('code').type, value: document.getElementById('code').value }));
        assert.deepEqual(await field(), { type: 'text', value: 'Пи-31' });
        await page.click('#code-shown');
        assert.deepEqual(await field(), { type: 'password', value: 'Пи-31' });
        assert.equal(await page.textContent('#code-shown'), 'Показать');
        await page.keyboard.type('4');
        await page.keyboard.press('Enter');
        await sessionBegun(page, 'the session let in');
        await context.close();
      });
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  test('a phone: the whole screen, and a key row that sends what a keyboard sends', async () => {
    await withServer([], async (server) => {
      const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
      const { context, page, told } = await openPage(browser, server.url, phone);
      await sessionBegun(page);
      const keys = await page.evaluate(() => {
        const row = document.getElementById('keys');
        return row.hidden ? null : { top: row.getBoundingClientRect().top, labels: [...row.children].map((b) => b.textContent) };
      });
      assert.deepEqual(keys?.labels, ['↑', '↓', 'Enter', 'Esc', 'y', 'n']);
      const inside = async (width, height, top) => {
        const box = await shown.screen(page);
        const ratio = 3;
        assert.ok(box.left >= 0 && box.top >= 0 && box.right <= width * ratio + 0.5 && box.bottom <= top * ratio + 0.5,
          JSON.stringify(box));
        return box;
      };
      const portrait = await inside(390, 844, keys.top);
      assert.ok(portrait.right - portrait.left > 380 * 3, 'the screen as wide as the phone');
      const from = told.length;
      await toFirstPage(page, () => page.tap('#keys [data-key="enter"]'));
      for (let i = 0; i < 4; ++i) await page.tap('#keys [data-key="y"]');
      await eventually(async () => (await shown.bar(page)) === 1, { ...kStep, what: 'the main menu' });
      await page.tap('#keys [data-key="down"]');
      await page.tap('#keys [data-key="down"]');
      await eventually(async () => (await shown.bar(page)) === 3, { ...kStep, what: 'the bar moved down' });
      await page.tap('#keys [data-key="up"]');
      await eventually(async () => (await shown.bar(page)) === 2, { ...kStep, what: 'the bar moved up' });
      await page.tap('#keys [data-key="n"]');
      await page.tap('#keys [data-key="escape"]');
      await eventually(() => told.some((m) => m.keys === '\x1b'), { what: 'Esc sent' });
      assert.deepEqual(told.slice(from).filter((m) => m.keys).map((m) => m.keys),
        ['\r', 'y', 'y', 'y', 'y', '\x1b[B', '\x1b[B', '\x1b[A', 'n', '\x1b']);
      // Turned on its side: still the whole screen.
      await page.setViewportSize({ width: 844, height: 390 });
      const sideways = await page.evaluate(() => document.getElementById('keys').getBoundingClientRect().top);
      await eventually(async () => (await shown.screen(page)).bottom <= sideways * 3 + 0.5, { ...kStep, what: 'the screen fitted again' });
      await inside(844, 390, sideways);
      await context.close();
    });
  });

  test('letters as sharp as the picture at the screens and zooms of a classroom', async () => {
    await withServer([], async (server) => {
      const palette = kPalette.map(hexColour);
      // (A letter a hundredth of a pixel off its pixels, as the browser's rounding of sizes
      // leaves some at 150 %, is a unit or a few from its colours; a smoothed one is dozens.)
      const near = (rgb) => palette.some((c) => Math.max(...c.map((v, i) => Math.abs(v - rgb[i]))) <= 10);
      const { context, page } = await openPage(browser, server.url);
      await sessionBegun(page);
      await toFirstPage(page);
      const cdp = await context.newCDPSession(page);
      for (const [width, height] of [[1280, 720], [1366, 768], [1920, 1080]]) {
        for (const zoom of [1, 1.25, 1.5]) {
          const name = `${width} x ${height} at ${zoom * 100} %`;
          await cdp.send('Emulation.setDeviceMetricsOverride',
            { width: Math.round(width / zoom), height: Math.round(height / zoom), deviceScaleFactor: zoom, mobile: false });
          // A whole number of screen pixels to each of the terminal's, as many as fit.
          const pixels = Math.floor(Math.min(width / 640, height / 510));
          const box = await eventually(async () => {
            const [cssWidth, ratio] = await page.evaluate(() => [document.documentElement.clientWidth, devicePixelRatio]);
            const seen = await shown.screen(page);
            // (Centred, too: the page may have its size before it is placed anew.)
            return cssWidth === Math.round(width / zoom) && ratio === zoom &&
              Math.abs(seen.width - 8 * pixels) < 0.01 && Math.abs(seen.height - 17 * pixels) < 0.01 &&
              Math.abs((seen.left + seen.right) / 2 - (cssWidth * ratio) / 2) <= 8 && seen;
          }, { ...kStep, what: `cells of ${pixels} screen pixels to each of their own, ${name}` });
          // (The browser lays pages out in 64ths of its pixels: a few hundredths of a screen pixel.)
          assert.ok(Math.abs(box.left - Math.round(box.left)) < 0.05 && Math.abs(box.top - Math.round(box.top)) < 0.05,
            `${name}: ${JSON.stringify(box)}`);
          // The pixels of the letters in the PC's colours, with none of the blends of a smoothed
          // letter (which has them at every edge, a third of its pixels and more); the browser's
          // rounding of sizes may leave a pixel or two a quarter off at the end of a long row.
          // (Once the terminal has drawn its rows again at the new size, where it is now: a
          // loaded machine may show it half-way.)
          let lit = 0;
          let blended = 0;
          await eventually(async () => {
            const at = await shown.screen(page);
            const seen = readPng(Buffer.from((await cdp.send('Page.captureScreenshot')).data, 'base64'));
            [lit, blended] = [0, 0];
            for (let y = Math.round(at.top); y < Math.round(at.bottom); ++y) {
              for (let x = Math.round(at.left); x < Math.round(at.right); ++x) {
                const rgb = seen.rgb(x, y);
                lit += rgb.some((v) => v > 10) ? 1 : 0;
                blended += near(rgb) ? 0 : 1;
              }
            }
            return lit > 20000;
          }, { ...kStep, what: `${name}: the page's letters drawn` });
          assert.ok(blended <= lit / 10000, `${name}: ${blended} of ${lit} pixels in blended colours`);
        }
      }
      await context.close();
    });
  });

  test('the page names itself to XTVERSION and shows an inline-image PNG in exact colours', async () => {
    // Stripes of the PC's colours that sixel's percent colours cannot give exactly.
    const stripes = ['aaaaaa', '55ff55', '0000aa', 'ffff55'].map(hexColour);
    const picture = png(64, 34, (x) => stripes[x >> 4]);
    const script = `#!/bin/bash
stty raw -echo
printf '\\033[>q'
IFS= read -r -s -t 10 -d '\\' answer
printf 'XTVERSION %s\\r\\n' "$(printf '%s' "$answer" | tr '\\033' '^')"
printf '\\033]1337;File=inline=1;size=${picture.length}:${picture.toString('base64')}\\a'
printf '\\r\\nshown\\r\\n'
read -r -s -n 1 key
`;
    await withServerRunning(script, [], async (server) => {
      const { context, page, faults } = await openPage(browser, server.url);
      await sessionBegun(page);
      await eventually(async () => (await shown.text(page)).includes('shown'), { ...kStep, what: 'the picture sent' });
      assert.equal((await shown.rows(page))[0].trim(), 'XTVERSION ^P>|tutor-web(1.0.0)^');
      // The picture where the cursor was, on the second row, one of its pixels a pixel.
      const box = await shown.screen(page);
      const seen = await eventually(async () => {
        const shot = await screenshot(page);
        return shot.rgb(box.left + 8, box.top + 17 + 8).join() === stripes[0].join() && shot;
      }, { ...kStep, what: 'the picture drawn' });
      for (let y = 0; y < 34; ++y) {
        for (let x = 0; x < 64; ++x)
          assert.deepEqual(seen.rgb(box.left + x, box.top + 17 + y), stripes[x >> 4], `pixel ${x}, ${y}`);
      }
      assert.deepEqual(faults, [], 'nothing the policy refused');
      await context.close();
    });
  });
});
