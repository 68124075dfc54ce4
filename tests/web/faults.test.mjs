// Tabs that go wrong, and what the server does about them: each is refused or simply ended,
// no other session notices, and no process of any session is left once the server stops.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import {
  Keys, Tab, choose, eventually, highlighted, kMainColumn, kSectionColumn, menuItems, residentKiB,
  toMainMenu, withServer,
} from './support.mjs';

const kStep = { timeout: 30000 };

function count(server, pattern) {
  return (server.log.match(pattern) ?? []).length;
}

// Stops the server: it ends by itself on SIGTERM, leaving no process of any session.
async function stopCleanly(server) {
  const { code, ms } = await server.stop();
  assert.equal(code, 0, server.log);
  assert.ok(ms < 10000, `stopped after ${ms} ms`);
  assert.deepEqual(server.leftovers(), [], 'processes of sessions left after the server stopped');
}

async function sessionsGone(server, what) {
  await eventually(() => server.sessionProcesses().length === 0, { timeout: 10000, what });
}

// A tab at the main menu, to show that a fault elsewhere leaves it alone.
async function healthyTab(server) {
  const tab = Tab.open(server);
  await tab.opened;
  await toMainMenu(tab, kStep);
  return tab;
}

async function stillAnswers(tab) {
  const item = highlighted(tab, kMainColumn);
  tab.keys(Keys.down);
  await eventually(() => highlighted(tab, kMainColumn) === item % menuItems(tab, kMainColumn) + 1,
    { what: 'the healthy tab to move its bar', ...kStep });
}

// A client frame as RFC 6455 has it: FIN, `opcode`, masked.
function frame(opcode, payload) {
  const mask = crypto.randomBytes(4);
  const body = Buffer.from(payload);
  const length = body.length;
  const head = length < 126 ? Buffer.from([0x80 | opcode, 0x80 | length])
    : Buffer.from([0x80 | opcode, 0x80 | 126, length >> 8, length & 0xff]);
  for (let i = 0; i < body.length; ++i) body[i] ^= mask[i % 4];
  return Buffer.concat([head, mask, body]);
}

// A WebSocket client by hand on `target`: it says `first`, then sends what it is told and
// reads nothing.
async function rawSession(server, { target = '/session', first = ['hello 80 30 0 0'] } = {}) {
  const { hostname, port } = new URL(server.url);
  const socket = net.connect(Number(port), hostname);
  await new Promise((resolve) => socket.once('connect', resolve));
  socket.write(`GET ${target} HTTP/1.1\r\nHost: ${server.host}\r\nOrigin: ${server.origin}\r\n` +
    'Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n' +
    `Sec-WebSocket-Key: ${crypto.randomBytes(16).toString('base64')}\r\n\r\n`);
  await new Promise((resolve) => socket.once('data', resolve));  // the 101 answer
  socket.pause();  // and from here on, nothing more is read
  for (const text of first) socket.write(frame(1, text));
  return socket;
}

// What the kernel still holds to send on the connection from local port `from` to `to`, as
// /proc/net/tcp tells it (the server's side of a loopback connection).
function sendQueue(from, to) {
  const hex = (port) => port.toString(16).toUpperCase().padStart(4, '0');
  for (const line of fs.readFileSync('/proc/net/tcp', 'utf8').split('\n').slice(1)) {
    const fields = line.trim().split(/\s+/);
    if (fields[1]?.endsWith(`:${hex(from)}`) && fields[2]?.endsWith(`:${hex(to)}`))
      return parseInt(fields[4].split(':')[0], 16);
  }
  return 0;
}

function httpRequest(server, method, target, headers = {}) {
  const { hostname, port } = new URL(server.url);
  return new Promise((resolve, reject) => {
    const request = http.request({ hostname, port, method, path: target, headers }, (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (text) => { body += text; });
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body }));
    });
    request.on('error', reject);
    request.end();
  });
}

// A tab in hexdec, at its first question: tutor and hexdec run.
async function tabInHexdec(server) {
  const tab = Tab.open(server);
  await toMainMenu(tab, kStep);
  await choose(tab, kMainColumn, 5, kStep);
  await tab.waitText('Перевод чисел из 2, 8 или 16-ной системы счисления в 10-ную:', kStep);
  tab.keys(' ');
  await choose(tab, kSectionColumn, 6, kStep);
  await tab.waitText('Переведете сами ? (y/n)', kStep);
  assert.ok(server.sessionProcesses().length >= 2, 'tutor and hexdec run');
  return tab;
}

describe('faults', { concurrency: true }, () => {
  test('messages no page sends end their own session only', async () => {
    await withServer([], async (server) => {
      const healthy = await healthyTab(server);
      const cases = [
        { name: 'an oversized message', before: false, send: (t) => t.send(Buffer.alloc(100 * 1024, 0x41)), code: 1009 },
        { name: 'an oversized first message', before: true, send: (t) => t.send(Buffer.alloc(100 * 1024, 0x41)), code: 1009 },
        { name: 'keys before hello', before: true, send: (t) => t.send(Buffer.from('abc')), code: 1008 },
        { name: 'an unknown message', before: true, send: (t) => t.send('bogus'), code: 1008 },
        { name: 'a resize to 0 x 0', before: false, send: (t) => t.send('size 0 0 0 0'), code: 1008 },
        { name: 'a resize to 10000 x 10000', before: false, send: (t) => t.send('size 10000 10000 0 0'), code: 1008 },
        { name: 'a second hello', before: false, send: (t) => t.send('hello 80 30 0 0'), code: 1008 },
        { name: 'text that is not UTF-8', before: false, send: (t) => t.socket.send(Buffer.from([0xc3, 0x28]), { binary: false }), code: 1007 },
      ];
      for (const c of cases) {
        const tab = Tab.open(server, { hello: c.before ? null : 'hello 80 30 0 0' });
        await tab.opened;
        if (!c.before) await tab.waitText('Нажмите любую клавишу', kStep);
        c.send(tab);
        const { code } = await tab.closed;
        assert.equal(code, c.code, c.name);
        if (c.code === 1008) assert.ok(tab.notices.some((n) => n.startsWith('bad-message ')), c.name);
      }
      // Binary garbage after hello is only keys: tutor takes them as keys, whatever they do.
      const garbage = Tab.open(server);
      await garbage.opened;
      await garbage.waitText('Нажмите любую клавишу', kStep);
      garbage.send(crypto.randomBytes(8192));
      await stillAnswers(healthy);
      garbage.close();
      await garbage.closed;

      assert.equal(count(server, / started$/gm), 7, server.log);  // the healthy tab, 5 + garbage
      assert.equal(count(server, / s: bad message \(/gm), 5, server.log);
      assert.equal(count(server, / refused: bad message \(/gm), 3, server.log);
      await stillAnswers(healthy);
      healthy.close();
      await sessionsGone(server, 'the sessions to end');
      await stopCleanly(server);
    });
  });

  test('a handshake from another page, or from no page, is refused', async () => {
    await withServer([], async (server) => {
      const port = new URL(server.url).port;
      for (const origin of ['http://evil.example', `http://localhost:${port}`, `http://127.0.0.1:${Number(port) + 1}`, null]) {
        const tab = Tab.open(server, { origin });
        const refusal = await tab.opened.then(() => null, (error) => error);
        assert.ok(refusal, `a session opened for ${origin}`);
        assert.equal(refusal.status, 403, String(origin));
        assert.match(refusal.body, /только со страницы этого сервера/);
      }
      const other = await httpRequest(server, 'GET', '/somewhere', {
        Upgrade: 'websocket', Connection: 'Upgrade', 'Sec-WebSocket-Version': '13',
        'Sec-WebSocket-Key': crypto.randomBytes(16).toString('base64'), Origin: server.origin,
      });
      assert.equal(other.status, 404);
      assert.equal(count(server, / started$/gm), 0);
      assert.equal(server.sessionProcesses().length, 0);
      await stopCleanly(server);
    });
  });

  test('the page and its assets only, each with the policy', async () => {
    await withServer([], async (server) => {
      const page = await httpRequest(server, 'GET', '/');
      assert.equal(page.status, 200);
      const nonce = /name="style-nonce" content="([^"]+)"/.exec(page.body)?.[1];
      assert.ok(nonce && nonce !== '@STYLE_NONCE@', 'the page carries a nonce');
      assert.match(page.headers['content-security-policy'], new RegExp(`style-src 'self' 'nonce-${nonce.replace(/[+/=]/g, '\\$&')}'`));
      assert.match(page.body, /<title>Системы счисления<\/title>/);
      const again = await httpRequest(server, 'GET', '/');
      assert.notEqual(/content="([^"]+)"/.exec(again.body)[1], nonce, 'a fresh nonce each time');
      const cases = [
        ['GET', '/page.js', 200], ['GET', '/xterm.mjs', 200], ['GET', '/unifont.otf', 200],
        ['HEAD', '/page.css', 200], ['GET', '/../../etc/passwd', 404], ['GET', '/%2e%2e/tutor', 404],
        ['GET', '/index.html', 404], ['GET', '/tutor', 404], ['POST', '/', 405], ['DELETE', '/page.js', 405],
      ];
      for (const [method, target, status] of cases) {
        const response = await httpRequest(server, method, target);
        assert.equal(response.status, status, `${method} ${target}`);
        assert.match(response.headers['content-security-policy'], /^default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self';/);
        assert.equal(response.headers['x-content-type-options'], 'nosniff');
      }
      const script = await httpRequest(server, 'GET', '/page.js');
      assert.equal((await httpRequest(server, 'GET', '/page.js', { 'If-None-Match': script.headers.etag })).status, 304);
      await stopCleanly(server);
    });
  });

  test("the class's code: asked for, then let in or told it was wrong, never logged", async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tutor-web-code-'));
    const file = path.join(folder, 'code.txt');
    fs.writeFileSync(file, '7б-класс\nthe rest is not the code\n');
    try {
      await withServer(['--access-code-file', file], async (server) => {
        const ask = Tab.open(server);
        await ask.opened;
        assert.equal((await ask.closed).code, 1000);
        assert.deepEqual(ask.notices, ['code Введите код класса.']);

        const wrong = Tab.open(server, { code: '7б-класс the rest' });
        await wrong.opened;
        assert.equal((await wrong.closed).code, 1000);
        assert.deepEqual(wrong.notices, ['code-wrong Код не подошёл.']);

        const right = Tab.open(server, { code: '7б-класс' });
        await right.opened;
        await right.waitText('Нажмите любую клавишу', kStep);
        assert.ok(right.session && right.session.secret.length === 43, 'the tab learns its session');
        right.close();

        assert.equal(count(server, / started$/gm), 1);
        assert.equal(count(server, /refused: wrong access code$/gm), 1);
        assert.doesNotMatch(server.log, /7б|the rest/);
        assert.ok(!server.log.includes(right.session.secret), 'the secret is never logged');
        await sessionsGone(server, 'the session to end');
        await stopCleanly(server);
      });
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  test('beyond --max-sessions a tab is told so and no tutor starts', async () => {
    await withServer(['--max-sessions', '2'], async (server) => {
      const tabs = [Tab.open(server), Tab.open(server)];
      for (const tab of tabs) await tab.waitText('Нажмите любую клавишу', kStep);
      const third = Tab.open(server);
      await third.opened;
      assert.equal((await third.closed).code, 1000);
      assert.deepEqual(third.notices, ['busy Все места заняты (2 из 2). Попробуйте зайти позже.']);
      assert.equal(new Set(server.sessionProcesses().map((p) => p.session)).size, 2);
      tabs[0].close();
      await eventually(() => count(server, / ended after /gm) === 1, { what: 'the first session to end' });
      const next = Tab.open(server);
      await next.waitText('Нажмите любую клавишу', kStep);
      next.close();
      tabs[1].close();
      await sessionsGone(server, 'the sessions to end');
      await stopCleanly(server);
    });
  });

  test('many tabs from one address each get a session', async () => {
    await withServer([], async (server) => {
      const tabs = Array.from({ length: 12 }, () => Tab.open(server));
      await Promise.all(tabs.map((tab) => tab.waitText('Нажмите любую клавишу', kStep)));
      assert.equal(new Set(server.sessionProcesses().map((p) => p.session)).size, 12);
      for (const tab of tabs) tab.close();
      await sessionsGone(server, 'the sessions to end');
      await stopCleanly(server);
    });
  });

  test('a tab that never reads holds back its own tutor, not the server', async () => {
    await withServer(['--keep-minutes', '0.05'], async (server) => {
      const healthy = await healthyTab(server);
      const stuck = await rawSession(server);
      const before = residentKiB(server.pid);
      // Pages and menus redrawn over and over: far more than the socket's buffers hold.
      const keys = frame(2, Buffer.from(' '.repeat(6) + Keys.down.repeat(2000)));
      for (let i = 0; i < 200; ++i) stuck.write(keys);
      await stillAnswers(healthy);
      // Until the server has filled what the stuck tab's connection holds and waits for it.
      await eventually(() => sendQueue(stuck.remotePort, stuck.localPort) > 0,
        { ...kStep, what: "the server to wait for the stuck tab's connection" });
      await stillAnswers(healthy);
      const growth = residentKiB(server.pid) - before;
      assert.ok(growth < 2048, `the server grew by ${growth} KiB`);
      stuck.destroy();
      await eventually(() => count(server, / ended after /gm) === 1, { timeout: 15000, what: 'the stuck session to end' });
      healthy.close();
      await sessionsGone(server, 'the sessions to end');
      await stopCleanly(server);
    });
  });

  test("a teacher's page that never reads holds back no learner and fills no memory", async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tutor-web-teacher-'));
    fs.writeFileSync(path.join(folder, 'teacher'), 'учитель\n');
    try {
      await withServer(['--teacher-code-file', path.join(folder, 'teacher')], async (server) => {
        const healthy = await healthyTab(server);
        // It shows the learner large, whose every move is a picture for it: the learner moves
        // until the server has filled what the page's connection holds and waits for it.
        const stuck = await rawSession(server, { target: '/class', first: ['teacher учитель', 'watch 1'] });
        await eventually(() => {
          healthy.keys(Keys.down);
          return sendQueue(stuck.remotePort, stuck.localPort) > 0;
        }, { ...kStep, interval: 30, what: "the server to wait for the teacher's page" });
        // Then a hundred pictures and more that the page does not read (a few KB each): the
        // learner's keys answered as ever, and nothing kept of them.
        const before = residentKiB(server.pid);
        for (let i = 0; i < 200; ++i) {
          healthy.keys(Keys.down);
          await new Promise((resolve) => { setTimeout(resolve, 15); });
        }
        await stillAnswers(healthy);
        assert.match(server.log, /teacher's page opened$/m);
        // (The address sanitizer keeps what is freed for a while: every picture taken adds to
        // the server's memory there, kept or not.)
        const growth = residentKiB(server.pid) - before;
        if (!process.env.ASAN_OPTIONS) assert.ok(growth < 256, `the server grew by ${growth} KiB`);
        stuck.destroy();
        healthy.close();
        await sessionsGone(server, 'the session to end');
        await stopCleanly(server);
      });
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  test('a tab closed mid-tool takes its programs with it within 10 s', async () => {
    await withServer([], async (server) => {
      const tab = await tabInHexdec(server);
      const gone = performance.now();
      tab.close();
      await sessionsGone(server, 'tutor and hexdec to end');
      assert.ok(performance.now() - gone < 10000);
      await eventually(() => /session 1 ended after [\d.]+ s: tab closed$/m.test(server.log), { what: 'the log line' });
      await stopCleanly(server);
    });
  });

  test('a tab that drops its connection gets the same run back with its secret, else it ends after --keep-minutes', async () => {
    await withServer(['--keep-minutes', '0.05'], async (server) => {
      const tab = await tabInHexdec(server);
      const screen = tab.screen();
      const running = server.sessionProcesses().map((p) => p.pid).sort();
      tab.vanish();
      await eventually(() => /session 1 kept: tab gone$/m.test(server.log), { what: 'the session kept' });
      // A wrong secret, or another session's number, gets nothing.
      const stranger = Tab.open(server, { resume: { number: 1, secret: 'x'.repeat(43) } });
      await stranger.closed;
      assert.deepEqual(stranger.notices, ['gone Сеанс уже закрыт.']);
      const back = Tab.open(server, { resume: tab.session });
      await eventually(() => back.screen() === screen, { ...kStep, what: `the same screen again:\n${back.screen()}` });
      assert.deepEqual(server.sessionProcesses().map((p) => p.pid).sort(), running);
      back.keys('n');
      await back.waitText('Введите целую часть шестнадцатиричного числа:', kStep);
      back.vanish();
      await eventually(() => /session 1 ended after [\d.]+ s: tab gone and not back within 0.05 min$/m.test(server.log),
        { ...kStep, what: 'the session not taken up again to end' });
      assert.equal(count(server, / resumed$/gm), 1);
      await stopCleanly(server);
    });
  });

  test('a session nobody types in ends after --idle-minutes', async () => {
    await withServer(['--idle-minutes', '0.05'], async (server) => {
      const tab = Tab.open(server);
      await tab.waitText('Нажмите любую клавишу', kStep);
      const notice = await tab.waitNotice('idle', { timeout: 20000 });
      assert.equal(notice, 'idle Сеанс закрыт: никто не печатал 0,05 мин');
      assert.equal((await tab.closed).code, 1000);
      await sessionsGone(server, 'the idle session to end');
      await eventually(() => /ended after [\d.]+ s: nobody typed for 0.05 min$/m.test(server.log), { what: 'the log line' });
      await stopCleanly(server);
    });
  });

  test('a connection that never says hello is closed, no tutor started', async () => {
    await withServer([], async (server) => {
      const tab = Tab.open(server, { hello: null });
      await tab.opened;
      const opened = performance.now();
      await tab.closed;
      const ms = performance.now() - opened;
      assert.ok(ms > 8000 && ms < 20000, `closed after ${ms} ms`);
      assert.equal(count(server, / started$/gm), 0);
      await stopCleanly(server);
    });
  });

  test('SIGTERM ends every session cleanly, then the server', async () => {
    await withServer([], async (server) => {
      const menu = await healthyTab(server);
      const tool = Tab.open(server);
      await toMainMenu(tool, kStep);
      await choose(tool, kMainColumn, 4, kStep);  // into the decimal-to-base section
      const fresh = Tab.open(server);
      await fresh.waitText('Нажмите любую клавишу', kStep);
      await stopCleanly(server);
      for (const tab of [menu, tool, fresh]) {
        assert.deepEqual(tab.notices, ['stopped Сервер остановлен.']);
        assert.equal((await tab.closed).code, 1000);
      }
      assert.equal(count(server, /: server stopped$/gm), 3, server.log);
    });
  });
});
