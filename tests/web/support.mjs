// What the tests of tutor-web share: a server of the build on a free port, the processes it
// starts, scripted tabs that read their screen with a headless terminal, and PNG pictures.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import headless from '@xterm/headless';
import WebSocket from 'ws';

export const binDir = process.env.TUTOR_BIN_DIR;
if (!binDir) throw new Error('TUTOR_BIN_DIR names the folder of the built programs');

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until `condition` gives something true, checking every `interval` ms; throws after
// `timeout` ms on the monotonic clock.
export async function eventually(condition, { timeout = 30000, interval = 25, what = 'it' } = {}) {
  const deadline = performance.now() + timeout;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (performance.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}

// ---- Processes --------------------------------------------------------------------------

// Every process as /proc shows it: pid, parent, session.
export function processes() {
  const list = [];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue;  // gone meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (fields[0] === 'Z') continue;  // ended, not yet reaped: runs nothing
    list.push({ pid: Number(name), ppid: Number(fields[1]), session: Number(fields[3]) });
  }
  return list;
}

export function descendants(root) {
  const all = processes();
  const found = [];
  let parents = new Set([root]);
  while (parents.size) {
    const next = all.filter((p) => parents.has(p.ppid));
    found.push(...next);
    parents = new Set(next.map((p) => p.pid));
  }
  return found;
}

export function residentKiB(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
}

// ---- The server -------------------------------------------------------------------------

export class Server {
  // Starts build/bin/tutor-web (or the one in `bin`) on a free port of 127.0.0.1 with `args`.
  static async start(args = [], bin = binDir) {
    const server = new Server();
    server.child = spawn(path.join(bin, 'tutor-web'), ['--listen', '127.0.0.1:0', ...args], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    server.exited = new Promise((resolve) => {
      server.child.on('exit', (code, signal) => resolve({ code, signal }));
    });
    server.child.stdout.setEncoding('utf8');
    server.child.stdout.on('data', (text) => {
      server.stdout += text;
      const match = /listening on (http:\/\/[^\s]+)/.exec(server.stdout);
      if (match) server.url = match[1];
    });
    server.child.stderr.setEncoding('utf8');
    server.child.stderr.on('data', (text) => { server.log += text; });
    // The sessions of every process the server starts, seen while it runs: what may be left
    // of them is looked for after it has stopped.
    server.watch = setInterval(() => server.noteSessions(), 50);
    await Promise.race([
      eventually(() => server.url, { what: 'tutor-web to listen' }),
      server.exited.then(({ code }) => { throw new Error(`tutor-web ended (${code}): ${server.log}`); }),
    ]);
    return server;
  }

  constructor() {
    this.stdout = '';
    this.log = '';
    this.url = '';
    this.sessions = new Set();
  }

  get pid() { return this.child.pid; }
  get host() { return new URL(this.url).host; }
  get origin() { return new URL(this.url).origin; }
  get socketUrl() { return new URL('session', this.url.replace(/^http/, 'ws')).href; }
  // The teacher's page's WebSocket.
  get classUrl() { return new URL('class', this.url.replace(/^http/, 'ws')).href; }

  noteSessions() {
    // A child seen between its fork and its own new session is still in the server's.
    this.ownSession ??= processes().find((p) => p.pid === this.pid)?.session;
    for (const p of descendants(this.pid)) {
      if (p.session !== this.ownSession) this.sessions.add(p.session);
    }
  }

  // The processes of the sessions, running now.
  sessionProcesses() {
    return descendants(this.pid);
  }

  // Stops the server with SIGTERM; how it ended and how long it took.
  async stop({ timeout = 15000 } = {}) {
    const started = performance.now();
    this.noteSessions();
    this.child.kill('SIGTERM');
    let timer;
    const result = await Promise.race([
      this.exited, new Promise((resolve) => { timer = setTimeout(resolve, timeout, null); })]);
    clearTimeout(timer);
    clearInterval(this.watch);
    if (!result) {
      this.child.kill('SIGKILL');
      throw new Error('tutor-web did not stop on SIGTERM');
    }
    return { ...result, ms: performance.now() - started };
  }

  // Ends the server at once, whatever it is doing: for a test that failed on the way.
  kill() {
    clearInterval(this.watch);
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill('SIGKILL');
  }

  // Processes left of any session after the server stopped.
  leftovers() {
    return processes().filter((p) => this.sessions.has(p.session));
  }
}

// Runs `body` with a server started with `args`, which is killed if `body` fails.
export async function withServer(args, body, bin = binDir) {
  const server = await Server.start(args, bin);
  try {
    return await body(server);
  } finally {
    server.kill();
  }
}

// Runs `body` with a server whose sessions run `script` (a shell script) in place of tutor:
// tutor-web and its page in a folder of their own, the script beside them as "tutor".
export async function withServerRunning(script, args, body) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tutor-web-bin-'));
  try {
    fs.copyFileSync(path.join(binDir, 'tutor-web'), path.join(folder, 'tutor-web'));
    fs.chmodSync(path.join(folder, 'tutor-web'), 0o755);
    fs.symlinkSync(path.join(binDir, 'tutor-web-page'), path.join(folder, 'tutor-web-page'));
    fs.writeFileSync(path.join(folder, 'tutor'), script, { mode: 0o755 });
    return await withServer(args, (server) => body(server, folder), folder);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// ---- A network of our own -----------------------------------------------------------------

// A relay between the browser and the server, on a port of its own, that can fail as a
// network fails: stall (nothing goes either way, and nothing is closed, as when Wi-Fi goes),
// flow again, or cut every connection and refuse new ones.
export class Relay {
  static async start() {
    const relay = new Relay();
    await new Promise((resolve) => relay.listener.listen(0, '127.0.0.1', resolve));
    return relay;
  }

  constructor() {
    this.pairs = new Set();
    this.stalled = false;
    this.refusing = false;
    this.target = null;  // { host, port }, set once the server is known
    this.listener = net.createServer((client) => this.take(client));
  }

  get port() { return this.listener.address().port; }
  get origin() { return `http://127.0.0.1:${this.port}`; }

  take(client) {
    if (this.refusing || !this.target) {
      client.destroy();
      return;
    }
    const server = net.connect(this.target.port, this.target.host);
    const pair = { client, server };
    this.pairs.add(pair);
    client.pipe(server);
    server.pipe(client);
    const end = () => {
      this.pairs.delete(pair);
      client.destroy();
      server.destroy();
    };
    client.on('error', end).on('close', end);
    server.on('error', end).on('close', end);
    if (this.stalled) this.hold(pair);
  }

  // Nothing more is read from either side: what they send waits in the kernel's buffers.
  hold(pair) {
    pair.client.unpipe(pair.server);
    pair.server.unpipe(pair.client);
    pair.client.pause();
    pair.server.pause();
  }

  stall() {
    this.stalled = true;
    for (const pair of this.pairs) this.hold(pair);
  }

  flow() {
    this.stalled = false;
    for (const { client, server } of this.pairs) {
      client.pipe(server);
      server.pipe(client);
    }
  }

  // Every connection dropped at once, without a close of the WebSocket, and no new one taken.
  cut() {
    this.refusing = true;
    for (const { client, server } of this.pairs) {
      client.destroy();
      server.destroy();
    }
  }

  close() {
    this.cut();
    this.listener.close();
  }
}

// Runs `body` with a relay in front of a server started with `args` (which is told the relay's
// origin is its own, as a proxy's would be).
export async function withRelayedServer(args, body) {
  const relay = await Relay.start();
  try {
    return await withServer([...args, '--origin', relay.origin], async (server) => {
      const { hostname, port } = new URL(server.url);
      relay.target = { host: hostname, port: Number(port) };
      return body(server, relay);
    });
  } finally {
    relay.close();
  }
}

// ---- A scripted tab ---------------------------------------------------------------------

const { Terminal } = headless;

// The PC's 16 colours as the terminal gets them, to read the screen's colours back.
export const kPalette = [
  '000000', '0000aa', '00aa00', '00aaaa', 'aa0000', 'aa00aa', 'aa5500', 'aaaaaa',
  '555555', '5555ff', '55ff55', '55ffff', 'ff5555', 'ff55ff', 'ffff55', 'ffffff',
];
// ANSI colour numbers as the PC's (the two orders differ).
const kAnsiToPc = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15];

export const Keys = { up: '\x1b[A', down: '\x1b[B', enter: '\r' };

// A tab as a script drives it: the page's messages over a WebSocket, and a headless terminal
// of 80 x 30 that shows what tutor writes and answers its queries, as the page's does.
export class Tab {
  // `origin` null sends none; `hello` null says nothing first; `resume` (a session the server
  // gave another tab) says "resume" instead; `url` and `socket` (options of the WebSocket)
  // reach the server some other way, through a proxy or from another address say.
  static open(server, {
    origin = server.origin, hello = 'hello 80 30 0 0', code = '', name = '', url = server.socketUrl,
    socket = {}, resume = null,
  } = {}) {
    const first = resume ? `resume ${resume.number} ${resume.secret} 80 30 0 0`
      : hello === null ? null : hello + (code ? ` ${code}` : '') + (name ? `\n${name}` : '');
    return new Tab(url, origin, first, socket);
  }

  constructor(url, origin, hello, socketOptions) {
    this.terminal = new Terminal({ cols: 80, rows: 30, allowProposedApi: true });
    this.notices = [];  // the server's notices, the last word of a connection
    this.session = null;  // { number, secret } once the server has given one
    this.received = 0;
    this.socket = new WebSocket(url, origin === null ? socketOptions : { ...socketOptions, origin });
    this.opened = new Promise((resolve, reject) => {
      this.socket.on('open', resolve);
      this.socket.on('unexpected-response', (request, response) => {
        let body = '';
        response.setEncoding('utf8');
        response.on('data', (text) => { body += text; });
        response.on('end', () => reject(Object.assign(new Error(`refused: ${response.statusCode}`),
          { status: response.statusCode, body })));
      });
      this.socket.on('error', reject);
    });
    this.closed = new Promise((resolve) => {
      this.socket.on('close', (code, reason) => resolve({ code, reason: reason.toString() }));
    });
    this.socket.on('open', () => { if (hello !== null) this.socket.send(hello); });
    this.socket.on('message', (data, binary) => {
      if (binary) {
        this.received += data.length;
        this.terminal.write(data);
      } else if (data.toString().startsWith('session ')) {
        const [, number, secret] = data.toString().split(' ');
        this.session = { number: Number(number), secret };
      } else if (data.toString() !== 'pong') {
        this.notices.push(data.toString());
      }
    });
    this.terminal.onData((answer) => this.send(Buffer.from(answer, 'utf8')));
  }

  send(bytes) {
    if (this.socket.readyState === WebSocket.OPEN) this.socket.send(bytes);
  }

  // (No keys, no message: a page never sends an empty one.)
  keys(text) { if (text) this.send(Buffer.from(text, 'utf8')); }

  close() { this.socket.close(); }
  // Gone without a word, as a tab whose machine lost its network.
  vanish() { this.socket.terminate(); }

  row(y) {
    return this.terminal.buffer.active.getLine(y - 1)?.translateToString(true) ?? '';
  }

  // The whole screen as one string, rows of 80 one after another: a line that wraps reads on.
  text() {
    let all = '';
    for (let y = 1; y <= 30; ++y) {
      all += this.terminal.buffer.active.getLine(y - 1)?.translateToString(false) ?? '';
    }
    return all;
  }

  screen() {
    const rows = [];
    for (let y = 1; y <= 30; ++y) rows.push(this.row(y));
    return rows.join('\n');
  }

  // The PC colours of the cell at column x, row y (1-based): { foreground, background }.
  colours(x, y) {
    const cell = this.terminal.buffer.active.getLine(y - 1)?.getCell(x - 1);
    const colour = (rgb, paletted, number, isDefault) => {
      if (isDefault) return -1;
      if (rgb) return kPalette.indexOf(number.toString(16).padStart(6, '0'));
      return paletted && number < 16 ? kAnsiToPc[number] : -1;
    };
    return {
      foreground: colour(cell.isFgRGB(), cell.isFgPalette(), cell.getFgColor(), cell.isFgDefault()),
      background: colour(cell.isBgRGB(), cell.isBgPalette(), cell.getBgColor(), cell.isBgDefault()),
    };
  }

  async waitText(text, options = {}) {
    return eventually(() => this.text().includes(text),
      { what: `"${text}" on the screen:\n${this.screen()}`, ...options })
      .catch((error) => { throw new Error(`${error.message}\n${this.screen()}`); });
  }

  async waitNotice(kind, options = {}) {
    return eventually(() => this.notices.find((n) => n.startsWith(`${kind} `)),
      { what: `a "${kind}" notice (have: ${this.notices.join(' | ')})`, ...options });
  }
}

// ---- A teacher's page, scripted --------------------------------------------------------

// The teacher's page's WebSocket as a script drives it: the learners as the server describes
// them, the latest picture of each, and the notices.
export class Teacher {
  static open(server, { code, url = server.classUrl, origin = server.origin, socket = {} } = {}) {
    return new Teacher(url, origin, code, socket);
  }

  constructor(url, origin, code, socketOptions) {
    this.learners = new Map();  // number -> { number, name, state, program, idle }
    this.pictures = new Map();  // number -> the PNG
    this.notices = [];
    this.token = null;
    this.bytes = 0;
    this.socket = new WebSocket(url, { ...socketOptions, origin });
    this.socket.on('open', () => this.socket.send(`teacher ${code}`));
    this.closed = new Promise((resolve) => this.socket.on('close', resolve));
    this.socket.on('error', () => {});
    this.socket.on('message', (data, binary) => {
      this.bytes += data.length;
      if (binary) {
        this.pictures.set(Number(data.readBigUInt64BE(0)), data.subarray(8));
        return;
      }
      const text = data.toString();
      const [kind] = text.split(' ', 1);
      const rest = text.slice(kind.length + 1);
      if (kind === 'teacher') this.token = rest;
      else if (kind === 'learner') this.learners.set(JSON.parse(rest).number, JSON.parse(rest));
      else if (kind === 'gone') this.learners.delete(Number(rest));
      else if (kind !== 'pong' && kind !== 'message') this.notices.push(text);
    });
  }

  send(text) { this.socket.send(text); }
  close() { this.socket.close(); }

  // The names of the learners shown, sorted.
  names() { return [...this.learners.values()].map((l) => l.name).sort(); }

  async waitNotice(kind, options = {}) {
    return eventually(() => this.notices.find((n) => n.startsWith(`${kind} `)),
      { what: `a "${kind}" notice for the teacher (have: ${this.notices.join(' | ')})`, ...options });
  }
}

// ---- Through the shell ------------------------------------------------------------------

// The column of the main menu and of the sections; every menu's first item is on row 4.
export const kMainColumn = 25;
export const kSectionColumn = 35;
const kMenuTop = 4;

// How many items the menu at `column` has: its rows from the first down, blue on green or,
// the highlighted one, yellow on blue.
export function menuItems(tab, column) {
  let items = 0;
  for (let row = kMenuTop; row <= 25; ++row, ++items) {
    const { foreground, background } = tab.colours(column + 2, row);
    if (!(foreground === 1 && background === 2) && !(foreground === 14 && background === 1)) break;
  }
  return items;
}

// Which item of the menu at `column` has the highlight bar, yellow on blue; 0: none.
export function highlighted(tab, column) {
  for (let item = 1; item <= menuItems(tab, column); ++item) {
    const { foreground, background } = tab.colours(column + 2, item + kMenuTop - 1);
    if (foreground === 14 && background === 1) return item;
  }
  return 0;
}

// Moves the bar of the menu at `column` down to `item` and chooses it.
export async function choose(tab, column, item, options = {}) {
  await eventually(() => highlighted(tab, column) > 0, { what: 'a menu', ...options });
  const from = highlighted(tab, column);
  const items = menuItems(tab, column);
  tab.keys(Keys.down.repeat((item - from + items) % items));
  await eventually(() => highlighted(tab, column) === item,
    { what: `item ${item} highlighted:\n${tab.screen()}`, ...options });
  tab.keys(Keys.enter);
}

// From the start of tutor to its main menu: the opening, then the four theory pages.
export async function toMainMenu(tab, options = {}) {
  await tab.waitText('Нажмите любую клавишу', options);
  for (let page = 0; page < 5; ++page) {
    const before = tab.text();
    tab.keys(' ');
    await eventually(() => tab.text() !== before, { what: `page ${page + 1}`, ...options });
  }
  await eventually(() => highlighted(tab, kMainColumn) === 1, { what: 'the main menu', ...options });
}

// ---- Pictures ---------------------------------------------------------------------------

// A PNG file's pixels as { width, height, rgb(x, y) -> [r, g, b] }: 8-bit or paletted,
// not interlaced, as the console and the browser write them.
export function readPng(bytes) {
  let at = 8;
  let header;
  let palette;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9] };
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const { width, height, depth, colour } = header;
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[colour];
  const bitsPerPixel = channels * depth;
  const stride = Math.ceil((width * bitsPerPixel) / 8);
  const step = Math.max(1, bitsPerPixel / 8);
  const raw = zlib.inflateSync(Buffer.concat(data));
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= step ? rows[y * stride + i - step] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = i >= step && y > 0 ? rows[(y - 1) * stride + i - step] : 0;
      let value = line[i];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + i] = value & 0xff;
    }
  }
  const sample = (x, y, k) => {
    if (depth === 8) return rows[y * stride + x * channels + k];
    const bit = x * depth;
    return (rows[y * stride + (bit >> 3)] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
  };
  return {
    width,
    height,
    rgb(x, y) {
      if (colour === 3) {
        const index = sample(x, y, 0) * 3;
        return [palette[index], palette[index + 1], palette[index + 2]];
      }
      if (colour === 0 || colour === 4) return [sample(x, y, 0), sample(x, y, 0), sample(x, y, 0)];
      return [sample(x, y, 0), sample(x, y, 1), sample(x, y, 2)];
    },
  };
}

// ---- Reference screens from the headless console -----------------------------------------

// Runs `program` of the build headless with `keys` as its input and returns the picture of
// the first snapshot, taken where it wants a key after the last of them, with its lettering.
export function headlessSnapshot(program, keys) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tutor-web-reference-'));
  try {
    spawnSync(path.join(binDir, program), [], {
      input: keys,
      env: { PATH: process.env.PATH, TUTOR_DISPLAY: 'headless', TUTOR_SNAPSHOT: folder },
      timeout: 20000,
    });
    const first = fs.readdirSync(folder).filter((f) => f.endsWith('.png')).sort()[0];
    if (!first) throw new Error(`${program} left no picture for ${JSON.stringify(keys)}`);
    const picture = readPng(fs.readFileSync(path.join(folder, first)));
    const draw = fs.readFileSync(path.join(folder, first.replace(/\.png$/, '.draw')), 'utf8');
    return { picture, lettering: draw.split('\n').filter(Boolean) };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The box round the pixels of colour `rgb` near (x, y) of a picture, within `reach` pixels.
export function boxOf(picture, rgb, x, y, reach = 24) {
  let box = null;
  for (let py = Math.max(0, y - reach); py < Math.min(picture.height, y + reach); ++py) {
    for (let px = Math.max(0, x - reach); px < Math.min(picture.width, x + reach); ++px) {
      if (!sameColour(picture.rgb(px, py), rgb, 0)) continue;
      box ??= { left: px, top: py, right: px, bottom: py };
      box.left = Math.min(box.left, px);
      box.top = Math.min(box.top, py);
      box.right = Math.max(box.right, px);
      box.bottom = Math.max(box.bottom, py);
    }
  }
  return box;
}

export function sameColour(a, b, tolerance) {
  return Math.abs(a[0] - b[0]) <= tolerance && Math.abs(a[1] - b[1]) <= tolerance &&
    Math.abs(a[2] - b[2]) <= tolerance;
}

export function hexColour(hex) {
  return [parseInt(hex.slice(0, 2), 16), parseInt(hex.slice(2, 4), 16), parseInt(hex.slice(4, 6), 16)];
}

// The size the graphics screen is shown at on a sixel terminal of 80 x 30 cells of
// `cellWidth` x `cellHeight` pixels: the frame's shape filling the cells but the row kept free
// below the picture, in whole pixels (as the console fits it).
export function sixelPictureSize(cellWidth, cellHeight) {
  const width = Math.floor(Math.min(80 * cellWidth, Math.floor((29 * cellHeight * 4) / 3)) / 4) * 4;
  return { width, height: (width * 3) / 4 };
}

// How many pixels of the picture seen at (`left`, `top`) of a screenshot, the reference scaled
// to `size`, are in a colour that none of the reference's pixels they stand for has: each
// shown pixel stands for a block of the reference's, the blocks dividing it between them. `box`:
// only the shown pixels of the reference's pixels in it.
export function scaledDifferences(reference, screenshot, left, top, size, box = null, tolerance = 3) {
  const area = box ?? { left: 0, top: 0, right: reference.width - 1, bottom: reference.height - 1 };
  const block = (i, shown, full) => {
    const from = Math.floor((i * full) / shown);
    return [from, Math.max(from, Math.floor(((i + 1) * full) / shown) - 1)];
  };
  let count = 0;
  for (let y = 0; y < size.height; ++y) {
    const [y0, y1] = block(y, size.height, reference.height);
    if (y1 < area.top || y0 > area.bottom) continue;
    for (let x = 0; x < size.width; ++x) {
      const [x0, x1] = block(x, size.width, reference.width);
      if (x1 < area.left || x0 > area.right) continue;
      const seen = screenshot.rgb(left + x, top + y);
      let found = false;
      for (let fy = y0; fy <= y1 && !found; ++fy)
        for (let fx = x0; fx <= x1 && !found; ++fx) found = sameColour(reference.rgb(fx, fy), seen, tolerance);
      if (!found) ++count;
    }
  }
  return count;
}

// How many pixels of `box` (all of the reference when none) differ between the reference
// and the picture seen at (`left`, `top`) of a screenshot.
export function differences(reference, screenshot, left, top, box = null, tolerance = 3) {
  const area = box ?? { left: 0, top: 0, right: reference.width - 1, bottom: reference.height - 1 };
  let count = 0;
  for (let y = area.top; y <= area.bottom; ++y) {
    for (let x = area.left; x <= area.right; ++x) {
      if (!sameColour(reference.rgb(x, y), screenshot.rgb(left + x, top + y), tolerance)) ++count;
    }
  }
  return count;
}
