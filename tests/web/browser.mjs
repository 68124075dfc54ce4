// What the browser tests share: Debian's chromium through playwright-core, and what the page
// shows, read off it as a learner sees it.
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';
import { eventually, readPng } from './support.mjs';

export const kStep = { timeout: 60000, interval: 50 };

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    return '/usr/bin/chromium';
  }
}

// The learners' browser; each test opens a context of its own in it, a fresh profile.
export function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// A page in a context of its own, `options` those of the context (viewport, deviceScaleFactor,
// isMobile, hasTouch); what the page tells the server and hears from it, and every fault it
// shows, are kept.
export async function openPage(browser, url, options = {}) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 }, deviceScaleFactor: 1, ...options });
  const page = await context.newPage();
  const told = [];  // the page's text messages, and its keys as { keys }
  const heard = [];  // what the server sent it: { at (performance.now() here), text or bytes }
  const faults = [];
  page.on('websocket', (socket) => {
    socket.on('framesent', ({ payload }) => {
      told.push(typeof payload === 'string' ? payload : { keys: Buffer.from(payload).toString('latin1') });
    });
    socket.on('framereceived', ({ payload }) => {
      heard.push(typeof payload === 'string' ? { at: performance.now(), text: payload }
        : { at: performance.now(), bytes: Buffer.from(payload) });
    });
  });
  page.on('pageerror', (error) => faults.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') faults.push(`console: ${message.text()}`);
  });
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      console.error(`policy: ${event.effectiveDirective} ${event.sourceFile}:${event.lineNumber}`);
    });
  });
  await page.goto(url);
  return { context, page, told, heard, faults };
}

// What the page shows: the terminal's rows as text, the menu bar, the notice, the terminal's
// place and cells.
export const shown = {
  rows: (page) => page.evaluate(() => [...document.querySelectorAll('.xterm-rows > div')].map((r) => r.textContent)),
  text: async (page) => (await shown.rows(page)).join('\n'),
  // Which item of the menu holds the bar, yellow on blue (0: none), and how many items it has:
  // the rows from row 4 down in its colours, blue on green or the bar's.
  menu: (page) => page.evaluate(() => {
    const rows = [...document.querySelectorAll('.xterm-rows > div')];
    const colours = (span) => {
      const style = getComputedStyle(span);
      return `${style.color} on ${style.backgroundColor}`;
    };
    let bar = 0;
    let items = 0;
    for (; rows[items + 3]; ++items) {
      const spans = [...rows[items + 3].querySelectorAll('span')];
      if (spans.some((span) => colours(span) === 'rgb(255, 255, 85) on rgb(0, 0, 170)' && span.textContent.trim())) bar = items + 1;
      else if (!spans.some((span) => colours(span) === 'rgb(0, 0, 170) on rgb(0, 170, 0)')) break;
    }
    return { bar, items };
  }),
  bar: async (page) => (await shown.menu(page)).bar,
  notice: (page) => page.evaluate(() => {
    const notice = document.getElementById('notice');
    const button = document.getElementById('again');
    return notice.hidden ? null : {
      text: document.getElementById('notice-text').textContent,
      button: button.hidden ? '' : button.textContent,
    };
  }),
  // Where the terminal is on the screenshot and the size of its cells, in the screen's pixels.
  screen: (page) => page.evaluate(() => {
    const box = document.querySelector('.xterm-screen').getBoundingClientRect();
    const ratio = window.devicePixelRatio;
    return {
      left: box.left * ratio, top: box.top * ratio, right: box.right * ratio, bottom: box.bottom * ratio,
      width: (box.width * ratio) / 80, height: (box.height * ratio) / 30,
    };
  }),
};

export async function screenshot(page) {
  return readPng(await page.screenshot());
}

// The session the tab keeps, as the server gave it: { number, secret }, or null.
export function storedSession(page) {
  return page.evaluate(() => JSON.parse(sessionStorage.getItem(`tutor-web-session:${location.pathname}`) ?? 'null'));
}

// The session has begun once the server has given it and the notice has gone.
export async function sessionBegun(page, what = 'the session to begin') {
  await page.waitForSelector('.xterm-screen', { timeout: 60000 });
  await eventually(async () => (await shown.notice(page)) === null && (await storedSession(page)),
    { ...kStep, what });
}
