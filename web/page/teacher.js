// The teacher's page of tutor-web: the class at a glance, a tile per learner with a live
// picture of its screen, its name, the program it is in and how long since its last key; one
// learner large; and a line of text to the class.
//
// The page opens its own WebSocket ("class"), with the teacher's code the first time and then
// with the token the server gave it (kept in this tab's sessionStorage), so that a reload or a
// dropped connection comes back without the code. The server sends the learners as "learner
// JSON" and "gone NUMBER", the class's message as "message NUMBER TEXT", and the screens as
// binary messages: the learner's number in 8 bytes, then a PNG. Nothing this page sends is
// ever a key: the socket has no way to a learner's program.

import { Heartbeat, openSocket, Retry, splitMessage } from './link.js';

const kStoreKey = `tutor-web-teacher:${location.pathname}`;
// A tile with no picture by then says that its screen cannot be seen.
const kNoPictureMs = 5000;

const top = document.getElementById('top');
const count = document.getElementById('count');
const messageForm = document.getElementById('message-form');
const messageInput = document.getElementById('message');
const messageClear = document.getElementById('message-clear');
const messageNow = document.getElementById('message-now');
const tilesBox = document.getElementById('tiles');
const large = document.getElementById('large');
const largeName = document.getElementById('large-name');
const largeInfo = document.getElementById('large-info');
const largeScreen = document.getElementById('large-screen');
const backButton = document.getElementById('back');
const notice = document.getElementById('notice');
const noticeText = document.getElementById('notice-text');
const codeForm = document.getElementById('code-form');
const codeInput = document.getElementById('code');
const codeShown = document.getElementById('code-shown');
const againButton = document.getElementById('again');

const tiles = new Map();  // number -> the tile
let largeNumber = 0;  // the learner shown large
let socket = null;
let letIn = false;  // the socket open now has been let in
let teacherCode = '';  // only until the server has given a token
const retry = new Retry(() => connect());
const heartbeat = new Heartbeat((ws) => abandon(ws));

const stored = {
  get() { try { return sessionStorage.getItem(kStoreKey) ?? ''; } catch { return ''; } },
  set(token) { try { sessionStorage.setItem(kStoreKey, token); } catch { /* asked again */ } },
  forget() { try { sessionStorage.removeItem(kStoreKey); } catch { /* nothing kept */ } },
};

// ---- The notice over the page --------------------------------------------------------

function show(text, { askCode = false, again = false } = {}) {
  noticeText.textContent = text;
  codeForm.hidden = !askCode;
  againButton.hidden = !again;
  notice.hidden = false;
  if (askCode) {
    codeInput.value = '';
    codeInput.focus();
  } else if (again) {
    againButton.focus();
  }
}

function askCode(text) {
  stored.forget();
  teacherCode = '';
  show(text, { askCode: true });
}

// ---- The tiles -----------------------------------------------------------------------

// "12 с", "3 мин", "1 ч 5 мин".
function ago(ms) {
  const seconds = Math.floor(ms / 1000);
  if (seconds < 60) return `${seconds} с`;
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes} мин`;
  return `${Math.floor(minutes / 60)} ч ${minutes % 60} мин`;
}

function label(learner) {
  return learner.name || `Сеанс ${learner.number}`;
}

function info(tile) {
  const { state, program } = tile.learner;
  if (state === 'left') return 'вышел';
  if (state === 'kept') return `нет связи${program ? ` · ${program}` : ''}`;
  const idle = tile.learner.idle + (performance.now() - tile.heardAt);
  return `${program || '…'} · клавиша ${ago(idle)} назад`;
}

function makeTile(number) {
  const element = document.createElement('button');
  element.type = 'button';
  element.className = 'tile';
  element.dataset.number = String(number);
  const canvas = document.createElement('canvas');
  canvas.width = 640;
  canvas.height = 400;
  const name = document.createElement('span');
  name.className = 'tile-name';
  const line = document.createElement('span');
  line.className = 'tile-info';
  // A run whose screen the server cannot read (no shared memory of its own) has no picture.
  const none = document.createElement('span');
  none.className = 'tile-none';
  none.textContent = 'Экран не виден';
  none.hidden = true;
  element.append(canvas, none, name, line);
  element.addEventListener('click', () => showLarge(number));
  return {
    number, element, canvas, none, name, line, learner: null, heardAt: 0, asked: 0, drawn: 0,
    madeAt: performance.now(),
  };
}

function takeLearner(learner) {
  let tile = tiles.get(learner.number);
  if (!tile) {
    tile = makeTile(learner.number);
    tiles.set(learner.number, tile);
  }
  tile.learner = learner;
  tile.heardAt = performance.now();
  tile.name.textContent = label(learner);
  tile.element.classList.toggle('away', learner.state !== 'connected');
  tile.element.setAttribute('aria-label', `${label(learner)}: ${info(tile)}`);
  placeTile(tile);
  relabel();
}

// In order of the names (seat numbers as numbers), so that a learner's tile stays where it was.
function placeTile(tile) {
  const after = [...tiles.values()].filter((t) => t !== tile && t.learner)
    .sort(byLabel).find((t) => byLabel(tile, t) < 0);
  if (tile.element.nextSibling === (after?.element ?? null) && tile.element.parentNode) return;
  tilesBox.insertBefore(tile.element, after?.element ?? null);
}

function byLabel(a, b) {
  return label(a.learner).localeCompare(label(b.learner), 'ru', { numeric: true }) || a.number - b.number;
}

function dropTile(number) {
  const tile = tiles.get(number);
  if (!tile) return;
  tile.element.remove();
  tiles.delete(number);
  if (largeNumber === number) showTiles();
  relabel();
}

function relabel() {
  const here = [...tiles.values()].filter((t) => t.learner?.state !== 'left').length;
  count.textContent = `Класс: ${here}`;
  const now = performance.now();
  for (const tile of tiles.values()) {
    if (tile.learner) tile.line.textContent = info(tile);
    tile.none.hidden = tile.drawn > 0 || now - tile.madeAt < kNoPictureMs;
  }
  const shown = tiles.get(largeNumber);
  if (shown?.learner) {
    largeName.textContent = label(shown.learner);
    largeInfo.textContent = info(shown);
  }
}

// A picture: the learner's number in 8 bytes, then the PNG. Decoded in turn: a picture that
// comes after another may be decoded first, and the older one is then passed over.
async function takePicture(data) {
  const number = Number(new DataView(data).getBigUint64(0));
  const tile = tiles.get(number);
  if (!tile) return;
  const asked = ++tile.asked;
  let bitmap;
  try {
    bitmap = await createImageBitmap(new Blob([data.slice(8)], { type: 'image/png' }),
      { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  } catch {
    return;  // not a picture after all: the next one will be
  }
  if (asked < tile.drawn || !tiles.has(number)) {
    bitmap.close();
    return;
  }
  tile.drawn = asked;
  tile.none.hidden = true;
  drawOn(tile.canvas, bitmap);
  if (largeNumber === number) {
    drawOn(largeScreen, bitmap);
    fitLarge();
  }
  bitmap.close();
}

function drawOn(canvas, picture) {
  if (canvas.width !== picture.width || canvas.height !== picture.height) {
    canvas.width = picture.width;
    canvas.height = picture.height;
  }
  canvas.getContext('2d').drawImage(picture, 0, 0);
}

// ---- One learner large ---------------------------------------------------------------

function showLarge(number) {
  const tile = tiles.get(number);
  if (!tile) return;
  largeNumber = number;
  drawOn(largeScreen, tile.canvas);
  tilesBox.hidden = true;
  large.hidden = false;
  relabel();
  fitLarge();
  send(`watch ${number}`);
  backButton.focus();
}

function showTiles() {
  const was = largeNumber;
  largeNumber = 0;
  large.hidden = true;
  tilesBox.hidden = false;
  send('watch 0');
  tiles.get(was)?.element.focus();
}

// As large as the window allows, a whole number of the screen's pixels to each of the
// picture's (or smaller to fit, never cut off).
function fitLarge() {
  if (large.hidden) return;
  const ratio = window.devicePixelRatio || 1;
  const room = {
    width: document.documentElement.clientWidth - 24,
    height: window.innerHeight - largeScreen.getBoundingClientRect().top - 8,
  };
  const fits = Math.min(room.width * ratio / largeScreen.width, room.height * ratio / largeScreen.height);
  const pixels = fits >= 1 ? Math.floor(fits) : fits;
  largeScreen.style.width = `${(largeScreen.width * pixels) / ratio}px`;
  largeScreen.style.height = `${(largeScreen.height * pixels) / ratio}px`;
}

// ---- The connection ------------------------------------------------------------------

function send(text) {
  if (letIn && socket?.readyState === WebSocket.OPEN) socket.send(text);
}

function connect() {
  retry.cancel();
  const token = stored.get();
  if (!token && !teacherCode) {
    askCode('Введите код учителя.');
    return;
  }
  const ws = openSocket('class');
  socket = ws;
  letIn = false;
  let told = false;
  ws.onopen = () => {
    heartbeat.heard();
    ws.send(token ? `teacher-back ${token}` : `teacher ${teacherCode}`);
  };
  ws.onmessage = (event) => {
    heartbeat.heard();
    if (typeof event.data !== 'string') {
      takePicture(event.data);
      return;
    }
    const { kind, text } = splitMessage(event.data);
    if (kind === 'teacher') {
      begin(text);
    } else if (kind === 'learner') {
      takeLearner(JSON.parse(text));
    } else if (kind === 'gone') {
      dropTile(Number(text));
    } else if (kind === 'message') {
      const message = text.slice(text.indexOf(' ') + 1);
      messageNow.textContent = `Сейчас у класса: «${message}»`;
      messageNow.hidden = !message;
    } else if (kind === 'pong') {
      heartbeat.answered();
    } else if (kNotices[kind]) {
      told = true;
      kNotices[kind](text);
    }
  };
  ws.onclose = () => {
    if (socket !== ws) return;
    socket = null;
    letIn = false;
    heartbeat.stop();
    if (!told) lost();
  };
}

// Let in: the class is shown from now on, every learner and picture as the server sends them
// (after a drop, anew; the learner shown large stays so).
function begin(token) {
  stored.set(token);
  teacherCode = '';
  retry.succeeded();
  letIn = true;
  notice.hidden = true;
  top.hidden = false;
  for (const tile of tiles.values()) tile.element.remove();
  tiles.clear();
  if (largeNumber) send(`watch ${largeNumber}`);
  else messageInput.focus();
  heartbeat.start(socket);
}

// A connection silent for too long after a ping is given up for another.
function abandon(ws) {
  socket = null;
  letIn = false;
  ws.onclose = null;
  ws.onmessage = null;
  try { ws.close(); } catch { /* closed already */ }
  lost();
}

function lost() {
  show('Нет связи с сервером, подключаюсь снова…');
  retry.later();
}

const kNotices = {
  code: (text) => askCode(text),
  'code-wrong': (text) => askCode(`${text} Попробуйте ещё раз.`),
  'code-later': (text) => {
    teacherCode = '';
    show(text, { again: true });
  },
  busy: (text) => show(text, { again: true }),
  stopped: (text) => show(text, { again: true }),
  'bad-message': (text) => show(text, { again: true }),
};

// ---- The page's own controls ---------------------------------------------------------

codeForm.addEventListener('submit', (event) => {
  event.preventDefault();
  teacherCode = codeInput.value;
  if (teacherCode) connect();
});
// The code is hidden as it is typed (a teacher's screen may be on the projector).
codeShown.addEventListener('click', () => {
  const shownNow = codeInput.type === 'password';
  codeInput.type = shownNow ? 'text' : 'password';
  codeShown.textContent = shownNow ? 'Скрыть' : 'Показать';
  codeShown.setAttribute('aria-pressed', String(shownNow));
  codeInput.focus();
});
againButton.addEventListener('click', () => connect());
messageForm.addEventListener('submit', (event) => {
  event.preventDefault();
  const text = messageInput.value.trim();
  if (!text) return;
  send(`message ${text}`);
  messageInput.value = '';
});
messageClear.addEventListener('click', () => send('message '));
backButton.addEventListener('click', () => showTiles());
document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape' && !large.hidden) showTiles();
});
window.addEventListener('resize', () => fitLarge());
window.addEventListener('online', () => {
  if (retry.putOff && !socket) connect();
});
setInterval(relabel, 1000);

connect();
