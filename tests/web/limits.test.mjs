// What keeps one client from spoiling the lesson for the others, and a page from another site
// out: the caps per address, the class's code (and the teacher's) tried a few times a minute
// from an address and yet never keeping out a class that types it, the proxies believed, the
// names the server answers to, requests refused with their status, and SIGHUP reading the
// code again. Clients come from several loopback addresses (127.0.0.1, 127.0.0.2, ...), as
// from several machines.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { Tab, Teacher, eventually, withServer, withServerRunning } from './support.mjs';

const kStep = { timeout: 30000 };

function count(server, pattern) {
  return (server.log.match(pattern) ?? []).length;
}

// The raw bytes of an HTTP exchange: `request` is sent as it is, and the answer read until the
// server closes (or resets, or `wait` ms pass with nothing more). From `from`, a loopback
// address.
function exchange(server, request, { from = '127.0.0.1', wait = 10000 } = {}) {
  const { hostname, port } = new URL(server.url);
  return new Promise((resolve) => {
    const socket = net.connect({ host: hostname, port: Number(port), localAddress: from });
    let answer = '';
    const started = performance.now();
    const timer = setTimeout(() => socket.destroy(), wait);
    socket.setEncoding('utf8');
    socket.on('connect', () => socket.write(request));
    socket.on('data', (text) => { answer += text; });
    socket.on('error', () => {});  // a reset: the answer so far, as for a close
    socket.on('close', () => {
      clearTimeout(timer);
      resolve({ answer, status: Number(/^HTTP\/1\.1 (\d+)/.exec(answer)?.[1] ?? 0), ms: performance.now() - started });
    });
  });
}

function get(server, target = '/', { host = server.host, from = '127.0.0.1', extra = '' } = {}) {
  return exchange(server, `GET ${target} HTTP/1.1\r\nHost: ${host}\r\nConnection: close\r\n${extra}\r\n`, { from });
}

// A teacher's page that tries `code`: what it was told, and after how long.
async function tryTeacher(server, code) {
  const started = performance.now();
  const teacher = Teacher.open(server, { code });
  const told = await eventually(() => (teacher.token ? 'in' : teacher.notices[0]?.split(' ')[0]),
    { timeout: 40000, what: `an answer to ${code}` });
  teacher.close();
  return { told, ms: performance.now() - started };
}

function codeFile(code) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tutor-web-code-'));
  const file = path.join(folder, 'code.txt');
  fs.writeFileSync(file, `${code}\n`);
  return { file, remove: () => fs.rmSync(folder, { recursive: true, force: true }) };
}

// A tab that tries `code` from `from`; what it was told, and after how long.
async function tryCode(server, code, { from = '127.0.0.1', headers = {} } = {}) {
  const started = performance.now();
  const tab = Tab.open(server, { code, socket: { localAddress: from, headers } });
  await tab.opened;
  const told = await eventually(() => tab.session ? 'in' : tab.notices[0]?.split(' ')[0],
    { timeout: 40000, what: `an answer to ${code}` });
  if (told === 'in') tab.close();
  return { told, ms: performance.now() - started, tab };
}

describe('limits', { concurrency: true }, () => {
  test("a class's right codes all go in at once, typos or not; a guesser is slowed, and so at the teacher's code", async () => {
    const code = codeFile('7б-класс');
    const teacherCode = codeFile('учитель-7б');
    try {
      // Sessions that run a script in place of tutor: thirty runs of tutor would only load the
      // machine, and the codes are what is tried.
      await withServerRunning('#!/bin/sh\nread line\n',
        ['--access-code-file', code.file, '--teacher-code-file', teacherCode.file], async (server) => {
          // Thirty learners behind one school's address type the code at once: every right code
          // gives its try back, and they are all in at once.
          const start = performance.now();
          const arrivals = await Promise.all(Array.from({ length: 30 }, () => tryCode(server, '7б-класс')));
          const took = performance.now() - start;
          assert.deepEqual(arrivals.map((a) => a.told), Array(30).fill('in'));
          assert.ok(took < 5000, `thirty in after ${took} ms`);
          // The teacher's code has tries of its own: a guesser at it slowed too, apart from
          // the class's.
          const teacher = (async () => {
            const guesses = await Promise.all(Array.from({ length: 6 }, (_, i) => tryTeacher(server, `guess ${i}`)));
            assert.deepEqual(guesses.map((g) => g.told), Array(6).fill('code-wrong'));
            assert.equal(guesses.filter((g) => g.ms < 3000).length, 5, 'five at once');
            assert.ok(Math.max(...guesses.map((g) => g.ms)) > 4000, 'the sixth in its turn');
          })();
          // Five typos use the address's tries up, each told at once; the right code after them
          // is let in in its turn, a few seconds later.
          const typos = await Promise.all(Array.from({ length: 5 }, (_, i) => tryCode(server, `7б-клас ${i}`)));
          for (const { told, ms } of typos) assert.ok(told === 'code-wrong' && ms < 3000, `${told} after ${ms} ms`);
          const right = await tryCode(server, '7б-класс');
          assert.equal(right.told, 'in');
          assert.ok(right.ms > 3000 && right.ms < 15000, `let in after ${right.ms} ms`);
          // A guesser after them: one more wrong code now, the next only in its turn.
          const guesses = await Promise.all([tryCode(server, 'guess 1'), tryCode(server, 'guess 2')]);
          assert.deepEqual(guesses.map((g) => g.told), ['code-wrong', 'code-wrong']);
          assert.ok(Math.max(...guesses.map((g) => g.ms)) > 4000, `answered after ${guesses.map((g) => g.ms)} ms`);
          await teacher;
          assert.doesNotMatch(server.log, /7б|клас |guess|учитель/);
          assert.match(server.log, /refused: wrong teacher's code$/m);
        });
    } finally {
      code.remove();
      teacherCode.remove();
    }
  });

  test('X-Real-IP and X-Forwarded-For only from a proxy named with --trusted-proxy', async () => {
    const code = codeFile('Пи-314');
    try {
      // Rotated addresses from a peer that is not a trusted proxy are the peer's own: its
      // guesses are slowed together.
      await withServer(['--access-code-file', code.file, '--trusted-proxy', '127.0.0.2'], async (server) => {
        const start = performance.now();
        const guesses = await Promise.all(Array.from({ length: 5 }, (_, i) => tryCode(server, `guess ${i}`,
          { headers: { 'X-Real-IP': `10.0.${i}.1`, 'X-Forwarded-For': `10.1.${i}.1` } })));
        assert.deepEqual(guesses.map((g) => g.told), Array(5).fill('code-wrong'));
        const sixth = await tryCode(server, 'guess 5', { headers: { 'X-Real-IP': '10.0.5.1' } });
        const waited = performance.now() - start;
        assert.equal(sixth.told, 'code-wrong');
        assert.ok(waited > 5500, `the sixth guess waits its turn, not ${waited} ms`);
        assert.equal(count(server, /^\S+ 127\.0\.0\.1:\d+ refused: wrong access code$/gm), 6, server.log);
        assert.doesNotMatch(server.log, /10\.[01]\./);
        // A trusted proxy names its learners, by X-Real-IP or else the last of X-Forwarded-For.
        const viaReal = await tryCode(server, 'Пи-314', { from: '127.0.0.2', headers: { 'X-Real-IP': '10.9.8.7' } });
        const viaForwarded = await tryCode(server, 'wrong', { from: '127.0.0.2', headers: { 'X-Forwarded-For': '203.0.113.5, 10.9.8.6' } });
        assert.equal(viaReal.told, 'in');
        assert.equal(viaForwarded.told, 'code-wrong');
        assert.match(server.log, /^\S+ 10\.9\.8\.7 via 127\.0\.0\.2:\d+ session \d+ started$/m);
        assert.match(server.log, /^\S+ 10\.9\.8\.6 via 127\.0\.0\.2:\d+ refused: wrong access code$/m);
      });
    } finally {
      code.remove();
    }
  });

  test('caps on the sessions and connections of one address', async () => {
    await withServer(['--max-sessions-per-address', '3', '--max-connections-per-address', '6'], async (server) => {
      const own = Array.from({ length: 3 }, () => Tab.open(server));
      await Promise.all(own.map((tab) => tab.waitText('Нажмите любую клавишу', kStep)));
      const fourth = Tab.open(server);
      assert.equal((await fourth.closed).code, 1000);
      assert.deepEqual(fourth.notices, ['busy С этого адреса уже открыто 3 сеансов: больше нельзя. Закройте лишние вкладки.']);
      const other = Tab.open(server, { socket: { localAddress: '127.0.0.2' } });
      await other.waitText('Нажмите любую клавишу', kStep);
      assert.match(server.log, /127\.0\.0\.1:\d+ refused: all 3 places of this address taken$/m);

      // Three connections are the tabs'; three more may wait; one beyond is closed at once,
      // while another address is served.
      const idle = [];
      for (let i = 0; i < 3; ++i) {
        const socket = net.connect({ host: '127.0.0.1', port: Number(new URL(server.url).port) });
        await new Promise((resolve) => socket.on('connect', resolve));
        idle.push(socket);
      }
      const beyond = await get(server);
      assert.equal(beyond.answer, '', 'a connection beyond the cap is closed unanswered');
      assert.equal((await get(server, '/', { from: '127.0.0.2' })).status, 200);
      await eventually(() => /refused \d+ connection\(s\): too many at once \(from this address: 6/.test(server.log),
        { what: 'the refusal in the log' });
      for (const socket of idle) socket.destroy();
      await eventually(async () => (await get(server)).status === 200, { what: 'room again once they close' });
      for (const tab of [...own, other]) tab.close();
    });
  });

  test('1,100 connections that never finish their request leave a page load under a second', async () => {
    await withServer([], async (server) => {
      // The server has raised its own limit of open files as far as it may.
      const [soft, hard] = /Max open files\s+(\d+)\s+(\d+)/.exec(fs.readFileSync(`/proc/${server.pid}/limits`, 'utf8')).slice(1);
      assert.equal(soft, hard);
      // This process needs a descriptor for each too.
      execFileSync('prlimit', ['--pid', String(process.pid), `--nofile=${hard}:${hard}`]);
      const { port } = new URL(server.url);
      const sockets = [];
      await Promise.all(Array.from({ length: 1100 }, () => new Promise((resolve) => {
        const socket = net.connect({ host: '127.0.0.1', port: Number(port) });
        socket.on('connect', () => {
          socket.write('GET / HTTP/1.1\r\nHost: ');  // and never the rest
          resolve();
        });
        socket.on('error', resolve);
        socket.on('close', resolve);
        sockets.push(socket);
      })));
      const load = await get(server, '/', { from: '127.0.0.2' });
      assert.equal(load.status, 200);
      // Under a second on a machine to itself (0.1 s here, where it took 29 before the caps);
      // twice that for a loaded machine of two cores, or the sanitizers.
      console.log(`the page loaded in ${load.ms.toFixed(0)} ms behind 1,100 half-open connections`);
      assert.ok(load.ms < 2000, `the page took ${load.ms} ms`);
      // No more than the cap of one address is let in, and those are dropped after a few
      // seconds without their headers.
      const open = () => sockets.filter((s) => !s.destroyed && !s.readableEnded).length;
      await eventually(() => open() <= 200, { timeout: 5000, what: `the cap (${open()} open)` });
      await eventually(() => open() === 0, { timeout: 15000, what: `the held ones dropped (${open()} open)` });
      for (const socket of sockets) socket.destroy();
    });
  });

  test('only this server\'s own names and --origin: Host and Origin of another are refused', async () => {
    await withServer(['--origin', 'https://school.example'], async (server) => {
      const port = new URL(server.url).port;
      const names = [`127.0.0.1:${port}`, `localhost:${port}`, 'school.example'];
      if (/^[A-Za-z0-9.-]+$/.test(os.hostname())) names.push(`${os.hostname()}:${port}`);
      for (const host of names) {
        assert.equal((await get(server, '/', { host })).status, 200, host);
      }
      // A stranger's name for this machine (DNS rebinding), for the page and for a session.
      for (const host of [`evil.example:${port}`, `127.0.0.1:${Number(port) + 1}`, 'school.example.evil', '']) {
        const page = await get(server, '/', { host });
        assert.equal(page.status, 403, host);
        assert.match(page.answer, /открывается только по адресу самого сервера/);
      }
      const cases = [
        { origin: `http://evil.example:${port}`, host: `evil.example:${port}`, status: 403 },
        { origin: 'http://school.example', host: 'school.example', status: 403 },  // its scheme is https
        { origin: 'https://school.example', host: `127.0.0.1:${port}`, status: 403 },
        { origin: 'https://school.example', host: 'school.example', status: 101 },
        { origin: `http://localhost:${port}`, host: `localhost:${port}`, status: 101 },
      ];
      for (const { origin, host, status } of cases) {
        const answer = await exchange(server, `GET /session HTTP/1.1\r\nHost: ${host}\r\nOrigin: ${origin}\r\n` +
          'Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n' +
          'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n', { wait: 1500 });
        assert.equal(answer.status, status, `${origin} to ${host}`);
      }
      assert.equal(count(server, / started$/gm), 0);
    });
  });

  test('requests refused with their status: 405, 431, 400, 404, and headers too slow', async () => {
    await withServer([], async (server) => {
      const host = server.host;
      const upgrade = 'Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n' +
        `Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nOrigin: ${server.origin}\r\n`;
      const cases = [
        // No teacher's code, no teacher's page.
        { request: `GET /teacher HTTP/1.1\r\nHost: ${host}\r\n\r\n`, status: 404, text: /Такой страницы нет/ },
        { request: `GET /class HTTP/1.1\r\nHost: ${host}\r\n${upgrade}\r\n`, status: 404, text: /Такой страницы нет/ },
        { request: `POST / HTTP/1.1\r\nHost: ${host}\r\nContent-Length: 5\r\n\r\nhello`, status: 405, text: /только на GET/ },
        { request: `PUT /page.js HTTP/1.1\r\nHost: ${host}\r\n\r\n`, status: 405, text: /Allow: GET, HEAD/ },
        { request: `BREW / HTTP/1.1\r\nHost: ${host}\r\n\r\n`, status: 405, text: /только на GET/ },
        { request: `GET / HTTP/1.1\r\nHost: ${host}\r\nX-Big: ${'x'.repeat(9000)}\r\n\r\n`, status: 431, text: /слишком длинные/ },
        { request: `GET / HTTP/1.1\r\nHost: ${host}\r\nContent-Length: 3\r\n\r\nabc`, status: 400, text: /с телом/ },
        { request: 'not http at all\r\n\r\n', status: 400, text: /не запрос HTTP/ },
      ];
      for (const { request, status, text } of cases) {
        const { answer, status: got } = await exchange(server, request);
        assert.equal(got, status, request.slice(0, 40));
        assert.match(answer, text);
        assert.match(answer, /Content-Security-Policy: default-src 'none'/);
      }
      const slow = await exchange(server, `GET / HTTP/1.1\r\nHost: ${host}\r\n`, { wait: 20000 });
      assert.equal(slow.answer, '');
      assert.ok(slow.ms > 4000 && slow.ms < 10000, `dropped after ${slow.ms} ms`);
    });
  });

  test("SIGHUP reads the class's code again and stops nothing", async () => {
    const code = codeFile('старый-код');
    try {
      await withServer(['--access-code-file', code.file], async (server) => {
        const tab = Tab.open(server, { code: 'старый-код' });
        await tab.waitText('Нажмите любую клавишу', kStep);
        fs.writeFileSync(code.file, 'новый-код\n');
        server.child.kill('SIGHUP');
        await eventually(() => /read the class's code again from /.test(server.log), { what: 'the code read again' });
        assert.equal((await tryCode(server, 'старый-код')).told, 'code-wrong');
        assert.equal((await tryCode(server, 'новый-код')).told, 'in');
        // A file that cannot be read keeps the code as it was.
        fs.writeFileSync(code.file, '\n');
        server.child.kill('SIGHUP');
        await eventually(() => /the code stays as it was$/m.test(server.log), { what: 'the code kept' });
        assert.equal((await tryCode(server, 'новый-код')).told, 'in');
        // The first session went on through all of it.
        const before = tab.text();
        tab.keys(' ');
        await eventually(() => tab.text() !== before, { ...kStep, what: 'the session to go on' });
        assert.equal(server.child.exitCode, null);
        assert.doesNotMatch(server.log, /ended after|код/);
        tab.close();
      });
    } finally {
      code.remove();
    }
  });
});
