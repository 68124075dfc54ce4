// The teacher's page in Debian's chromium, with a class of five: four scripted learners and one
// in the browser, at different places of the package (the main menu, a theory page, help,
// dechex's graphics screen). Each tile's picture is checked against its learner's screen by
// pixels; one learner is followed large; nothing the teacher's page does reaches a tutor; the
// teacher's message reaches every learner's page; learners who leave and come back. One server
// (under a base path, as behind a proxy) and one browser for all of it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { kStep, launchBrowser, openPage, screenshot, sessionBegun, shown } from './browser.mjs';
import {
  Server, Tab, choose, differences, eventually, headlessSnapshot, kMainColumn, kPalette,
  kSectionColumn, readPng, toMainMenu,
} from './support.mjs';

const kClassCode = '7а-класс';
const kTeacherCode = 'учитель-7а';
const kMessage = '5 минут до конца урока';
const kCode = { code: kClassCode };

let folder;
let server;
let browser;
let teacher;  // the teacher's page
let dima;  // the learner in the browser
const tabs = {};  // the scripted learners, by name

function get(url) {
  return new Promise((resolve, reject) => {
    http.get(url, (response) => {
      response.resume();
      resolve({ status: response.statusCode, location: response.headers.location });
    }).on('error', reject);
  });
}

// The picture on a canvas of the teacher's page, as its pixels.
async function canvasPicture(selector) {
  const url = await teacher.page.$eval(selector, (canvas) => canvas.toDataURL('image/png'));
  return readPng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

function tileCanvas(number) {
  return `.tile[data-number="${number}"] canvas`;
}

// The tiles as the page shows them: name -> { number, info, away }.
async function tilesShown() {
  const list = await teacher.page.$$eval('.tile', (elements) => elements.map((e) => ({
    number: Number(e.dataset.number), name: e.querySelector('.tile-name').textContent,
    info: e.querySelector('.tile-info').textContent, away: e.classList.contains('away'),
  })));
  return Object.fromEntries(list.map((t) => [t.name, t]));
}

// How many cells of a text-screen picture differ from what a scripted learner's terminal
// shows in that cell: every pixel in the cell's background or foreground colour, and some in
// the foreground where the cell holds a letter.
function cellsDiffering(tab, picture) {
  const rgb = (pc, fallback) => kPalette[pc < 0 ? fallback : pc];
  const hex = (x, y) => picture.rgb(x, y).map((v) => v.toString(16).padStart(2, '0')).join('');
  let count = 0;
  for (let row = 1; row <= 25; ++row) {
    for (let column = 1; column <= 80; ++column) {
      const { foreground, background } = tab.colours(column, row);
      const [fg, bg] = [rgb(foreground, 7), rgb(background, 0)];
      const letter = tab.terminal.buffer.active.getLine(row - 1).getCell(column - 1).getChars().trim();
      let lit = 0;
      let stray = 0;
      for (let y = 0; y < 16; ++y) {
        for (let x = 0; x < 8; ++x) {
          const seen = hex((column - 1) * 8 + x, (row - 1) * 16 + y);
          lit += seen === fg && fg !== bg ? 1 : 0;
          stray += seen !== fg && seen !== bg ? 1 : 0;
        }
      }
      if (stray || (fg !== bg && Boolean(letter) !== lit > 0)) ++count;
    }
  }
  return count;
}

// How many pixels of a text-screen picture differ from the learner's page, where each row of
// cells is 17 pixels high, its glyphs in the top 16.
async function pixelsDiffering(picture) {
  const box = await shown.screen(dima.page);
  const seen = await screenshot(dima.page);
  let count = 0;
  for (let y = 0; y < 400; ++y) {
    const shownY = Math.round(box.top) + Math.floor(y / 16) * 17 + (y % 16);
    for (let x = 0; x < 640; ++x) {
      const a = picture.rgb(x, y);
      const b = seen.rgb(Math.round(box.left) + x, shownY);
      if (a[0] !== b[0] || a[1] !== b[1] || a[2] !== b[2]) ++count;
    }
  }
  return count;
}

// The bytes every process of the sessions has read so far, by process id.
function bytesRead() {
  const read = new Map();
  for (const { pid } of server.sessionProcesses()) {
    try {
      read.set(pid, Number(/rchar: (\d+)/.exec(fs.readFileSync(`/proc/${pid}/io`, 'utf8'))[1]));
    } catch {
      // gone meanwhile
    }
  }
  return read;
}

before(async () => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tutor-web-teacher-'));
  fs.writeFileSync(path.join(folder, 'class'), `${kClassCode}\n`);
  fs.writeFileSync(path.join(folder, 'teacher'), `${kTeacherCode}\n`);
  server = await Server.start(['--access-code-file', path.join(folder, 'class'),
    '--teacher-code-file', path.join(folder, 'teacher'), '--ask-names', '--base-path', '/7a/']);
  browser = await launchBrowser();
  for (const name of ['Аня', 'Борис', 'Вера', 'Гоша']) tabs[name] = Tab.open(server, { ...kCode, name });
  // Аня at the main menu, Гоша in help, Борис at dechex's first digit, Вера on a theory page.
  await Promise.all([
    toMainMenu(tabs['Аня'], kStep),
    toMainMenu(tabs['Гоша'], kStep).then(() => choose(tabs['Гоша'], kMainColumn, 1, kStep)),
    toMainMenu(tabs['Борис'], kStep).then(async () => {
      await choose(tabs['Борис'], kMainColumn, 4, kStep);
      await tabs['Борис'].waitText('ОБЩЕЕ ПРАВИЛО', kStep);
      tabs['Борис'].keys('  ');
      await choose(tabs['Борис'], kSectionColumn, 6, kStep);
      tabs['Борис'].keys('n255.5\r');  // typed ahead: dechex reads them
    }),
    (async () => {
      await tabs['Вера'].waitText('Нажмите любую клавишу', kStep);
      tabs['Вера'].keys(' ');
      await tabs['Вера'].waitText('Древней', kStep);
      tabs['Вера'].keys(' ');
    })(),
    (async () => {
      // Дима gives the class's code and his name on the page, and goes to the first page.
      dima = await openPage(browser, server.url);
      await dima.page.waitForSelector('#name:visible');
      await dima.page.fill('#code', kClassCode);
      await dima.page.fill('#name', 'Дима');
      await dima.page.click('#code-form button[type="submit"]');
      await sessionBegun(dima.page);
      await dima.page.keyboard.press('Space');
      await eventually(async () => (await shown.text(dima.page)).includes('Древней'), { ...kStep, what: "Дима's first page" });
    })(),
  ]);
  teacher = await openPage(browser, new URL('teacher', server.url).href, { viewport: { width: 1280, height: 900 } });
});

after(async () => {
  await browser?.close();
  server?.kill();
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

describe("the teacher's page", () => {
  test("opens with the teacher's code only, under the class's path only", async () => {
    const { origin } = new URL(server.url);
    assert.equal((await get(`${origin}/teacher`)).status, 404);
    assert.deepEqual(await get(`${origin}/7a`), { status: 301, location: '/7a/' });
    const { page } = teacher;
    await page.waitForSelector('#code:visible');
    await page.fill('#code', kClassCode);
    await page.keyboard.press('Enter');
    await eventually(async () => (await page.textContent('#notice-text')).startsWith('Код не подошёл.'),
      { ...kStep, what: 'the class code refused' });
    assert.equal(await page.isHidden('#top'), true);
    await page.fill('#code', kTeacherCode);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#top:visible', kStep);
  });

  test("five tiles: each learner's name, program and screen", async () => {
    const programs = { Аня: 'tutor', Борис: 'dechex', Вера: 'tutor', Гоша: 'help', Дима: 'tutor' };
    let shownTiles;
    const tiles = await eventually(async () => {
      shownTiles = await tilesShown();
      return Object.keys(programs).every((name) => shownTiles[name]?.info.startsWith(`${programs[name]} · клавиша`)) &&
        Object.keys(shownTiles).length === 5 && shownTiles;
    }, { ...kStep, what: 'five tiles with their programs' })
      .catch((error) => { throw new Error(`${error.message}: ${JSON.stringify(shownTiles)}`); });
    assert.equal(await teacher.page.textContent('#count'), 'Класс: 5');
    // dechex's graphics screen: every pixel of the frame, as the console draws it for the keys.
    const frame = headlessSnapshot('dechex', 'n255.5\r').picture;
    await eventually(async () => {
      const picture = await canvasPicture(tileCanvas(tiles['Борис'].number));
      return picture.height === 480 && differences(frame, picture, 0, 0, null, 0) === 0;
    }, { ...kStep, what: "Борис's tile as dechex's frame" });
    // The text screens: each cell in its learner's colours, lit where it holds a letter; and
    // the browser learner's, pixel for pixel as his page draws the cell font.
    for (const name of ['Аня', 'Вера', 'Гоша']) {
      await eventually(async () => {
        const picture = await canvasPicture(tileCanvas(tiles[name].number));
        return picture.height === 400 && cellsDiffering(tabs[name], picture) === 0;
      }, { ...kStep, what: `${name}'s tile as her screen` });
    }
    await eventually(async () => (await pixelsDiffering(await canvasPicture(tileCanvas(tiles['Дима'].number)))) === 0,
      { ...kStep, what: "Дима's tile as his page" });
  });

  test('one learner large, live; nothing the page does reaches a tutor; the message reaches every page', async () => {
    const { page } = teacher;
    const { number } = (await tilesShown())['Дима'];
    await page.click(`.tile[data-number="${number}"]`);
    await page.waitForSelector('#large:visible');
    assert.equal(await page.textContent('#large-name'), 'Дима');
    // Дима turns the page: the large picture follows, close behind his own page.
    const pressed = performance.now();
    await dima.page.keyboard.press('Space');
    await eventually(async () => (await shown.text(dima.page)).includes('называется'), { ...kStep, what: "Дима's second page" });
    await eventually(async () => (await pixelsDiffering(await canvasPicture('#large-screen'))) === 0,
      { ...kStep, what: 'the large picture as his page' });
    const last = (frames) => Math.max(...frames.map((f) => f.at));
    const learnerAt = last(dima.heard.filter((f) => f.bytes && f.at > pressed));
    const teacherAt = last(teacher.heard.filter((f) => f.bytes && f.at > pressed && Number(f.bytes.readBigUInt64BE(0)) === number));
    console.log(`the large picture came ${(teacherAt - learnerAt).toFixed(0)} ms after the learner's page had his screen`);
    assert.ok(teacherAt - learnerAt < 400, `${teacherAt - learnerAt} ms behind`);  // 200 ms, and slack for a loaded machine

    // The teacher types and clicks everywhere on the page, then sends the class a message.
    const before = bytesRead();
    await page.click('#large-screen');
    await page.keyboard.type('y n\r');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#tiles:visible');
    await page.click(`.tile[data-number="${(await tilesShown())['Аня'].number}"]`);
    await page.keyboard.press('Enter');
    await page.keyboard.press('Escape');
    await page.fill('#message', kMessage);
    await page.keyboard.press('Enter');
    for (const tab of Object.values(tabs)) {
      await eventually(() => tab.notices.some((n) => /^message \d+ 5 минут до конца урока$/.test(n)), { what: 'the message' });
    }
    await dima.page.waitForSelector('#message:visible', kStep);
    assert.equal(await dima.page.textContent('#message-text'), kMessage);
    const bar = await dima.page.$eval('#message', (e) => e.getBoundingClientRect().bottom);
    await eventually(async () => (await shown.screen(dima.page)).top >= bar, { ...kStep, what: 'the terminal below the bar' });
    // No tutor read a byte of it, and the page sent nothing but what a teacher's page says.
    const afterwards = bytesRead();
    for (const [pid, read] of before) {
      if (afterwards.has(pid)) assert.equal(afterwards.get(pid), read, `process ${pid} read input`);
    }
    for (const said of teacher.told)
      assert.match(typeof said === 'string' ? said : '(keys)', /^(teacher .+|watch \d+|message .*|ping)$/);
    assert.equal(await page.textContent('#message-now'), `Сейчас у класса: «${kMessage}»`);
    // Dismissed, the bar goes, and the terminal is where it was.
    await dima.page.click('#message-close');
    assert.equal(await dima.page.isHidden('#message'), true);
    await eventually(async () => (await pixelsDiffering(await canvasPicture(tileCanvas(number)))) === 0,
      { ...kStep, what: 'the terminal back in its place' });
  });

  test('a learner who leaves is greyed, one who comes back keeps the tile; the page comes back after a reload', async () => {
    const { page } = teacher;
    const vera = tabs['Вера'];
    await page.$eval(`.tile[data-number="${(await tilesShown())['Вера'].number}"]`, (e) => { e.dataset.mark = 'kept'; });
    vera.vanish();
    await eventually(async () => (await tilesShown())['Вера']?.info.startsWith('нет связи'), { ...kStep, what: 'Вера away' });
    assert.equal((await tilesShown())['Вера'].away, true);
    tabs['Вера'] = Tab.open(server, { resume: vera.session });
    await eventually(async () => !(await tilesShown())['Вера']?.away, { ...kStep, what: 'Вера back' });
    assert.equal(await page.$eval('.tile[data-mark="kept"] .tile-name', (e) => e.textContent), 'Вера');
    // Аня ends tutor: her tile stays, greyed, and the class counts one fewer.
    tabs['Аня'].keys('\x03');
    await eventually(async () => (await tilesShown())['Аня']?.info === 'вышел', { ...kStep, what: 'Аня gone' });
    assert.equal((await tilesShown())['Аня'].away, true);
    assert.equal(await page.textContent('#count'), 'Класс: 4');
    // A reload: the page's token lets it in again, without the code.
    await page.reload();
    await eventually(async () => Object.keys(await tilesShown()).length === 5, { ...kStep, what: 'the tiles after a reload' });
    assert.equal(await page.isHidden('#notice'), true);
    // Names, codes and the message never reach the log.
    assert.doesNotMatch(server.log, /Аня|Борис|Вера|Гоша|Дима|7а|учитель|минут/);
    assert.match(server.log, /teacher's page opened$/m);
    assert.deepEqual([...teacher.faults, ...dima.faults], []);
  });
});
