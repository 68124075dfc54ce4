// The graphics screen on tutor-web's real page in the PC's own colours: dechex runs on the
// page's terminal, which names itself to the version query and so gets its pictures as inline
// PNG images, not as sixel (whose percent colours make #AAAAAA #ABABAB and #55FF55 #54FF54).
// What the page shows is compared with the frame the headless console draws for the same keys,
// with no tolerance: on the console band's letters, on the digits, and over the whole picture.
import assert from 'node:assert/strict';
import path from 'node:path';
import test from 'node:test';
import { kStep, launchBrowser, openPage, screenshot, sessionBegun, shown } from './browser.mjs';
import {
  binDir, boxOf, differences, eventually, headlessSnapshot, hexColour, kPalette, withServerRunning,
} from './support.mjs';

test("dechex draws its digits on the page in the PC's exact colours", async () => {
  const question = headlessSnapshot('dechex', '');
  const keys = 'n255.5\rx';  // the demonstration, up to its second digit
  const frame = headlessSnapshot('dechex', keys);
  // The two F in yellow, and the band's two lines of console text in light grey.
  const yellow = hexColour(kPalette[14]);
  const lightGrey = hexColour(kPalette[7]);
  const digits = [boxOf(frame.picture, yellow, 628, 202, 10), boxOf(frame.picture, yellow, 608, 202, 10)];
  assert.ok(digits.every(Boolean), 'the frame has both digits');
  const band = { left: 0, top: 0, right: 639, bottom: 31 };
  let screen;  // where the page shows the terminal
  const exactly = (shot, box) => differences(frame.picture, shot, screen.left, screen.top, box, 0);

  await withServerRunning(`#!/bin/sh\nexec '${path.join(binDir, 'dechex')}'\n`, [], async (server) => {
    const browser = await launchBrowser();
    try {
      const { context, page, faults } = await openPage(browser, server.url);
      await sessionBegun(page);
      screen = await shown.screen(page);
      assert.deepEqual([screen.width, screen.height], [8, 17], 'one pixel of the page a pixel');
      await eventually(async () =>
        differences(question.picture, await screenshot(page), screen.left, screen.top, band, 0) === 0,
      { ...kStep, what: 'the question, its band exact' });
      await page.keyboard.type(keys);
      const seen = await eventually(async () => {
        const shot = await screenshot(page);
        return exactly(shot, null) === 0 && shot;
      }, { ...kStep, what: 'the second digit, the whole picture exact' });
      digits.forEach((box, i) => assert.equal(exactly(seen, box), 0, `digit ${i + 1}`));
      assert.equal(exactly(seen, band), 0, 'the band');
      let grey = 0;
      for (let y = band.top; y <= band.bottom; ++y) {
        for (let x = band.left; x <= band.right; ++x) {
          if (seen.rgb(screen.left + x, screen.top + y).join() === lightGrey.join()) ++grey;
        }
      }
      assert.ok(grey > 500, `the band's letters in #AAAAAA (${grey} pixels)`);
      // Below the picture, to the end of its last row of cells, the black it is padded with.
      assert.deepEqual(seen.rgb(screen.left + 320, screen.top + 490), [0, 0, 0]);
      assert.deepEqual(faults, [], 'nothing the policy refused');
      await context.close();
    } finally {
      await browser.close();
    }
  });
});
