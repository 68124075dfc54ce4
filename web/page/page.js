// The page of tutor-web: one learner's run of tutor in a terminal of 80 x 30 cells.
//
// The server is told the terminal's size and, when the class has them, its code and the
// learner's name; it answers with the session's number and secret, which the tab keeps (in its
// sessionStorage, nowhere else) to come back to the same run after a dropped connection or a
// reload. Then keys and the terminal's answers go to it as binary messages, and tutor's output
// comes back the same way. Other text messages from the server are "KIND TEXT": the answer to
// the page's heartbeat, the teacher's message to the class (shown in a bar above the terminal,
// never given to it), and notices, the last word of a connection.

// The terminal styles the page in two ways the page's policy refuses: style elements of its
// own, and style attributes on its cells. The policy lets styles in only from the server or
// with this response's nonce, so the elements get the nonce, and the attributes are set
// through the element's style object, which the policy allows.
const styleNonce = document.querySelector('meta[name="style-nonce"]')?.content ?? '';
const createElement = Document.prototype.createElement;
Document.prototype.createElement = function (name, options) {
  const element = createElement.call(this, name, options);
  if (String(name).toLowerCase() === 'style') element.setAttribute('nonce', styleNonce);
  return element;
};
const setAttribute = Element.prototype.setAttribute;
Element.prototype.setAttribute = function (name, value) {
  if (String(name).toLowerCase() === 'style' && this.style) {
    this.style.cssText = String(value);
  } else {
    setAttribute.call(this, name, value);
  }
};

const { Terminal } = await import('./xterm.mjs');
const { ImageAddon } = await import('./addon-image.mjs');
const { Heartbeat, openSocket, Retry, splitMessage } = await import('./link.js');

// What the page answers a program that asks which terminal it is (XTVERSION).
const kTerminalName = 'tutor-web(@TUTOR_WEB_VERSION@)';
const kColumns = 80;
const kRows = 30;
const kFont = 'Tutor Unifont';
// The cell font at the size it is drawn for, its pixels whole pixels, on lines a row of pixels
// taller than its glyphs (its box-drawing characters reach down into that row): room for the
// graphics screen, 640 x 480 from the top-left cell with a row free below it, one pixel a
// pixel, in cells of 8 x 17.
const kFontSize = 16;
const kCell = { width: 8, height: 17 };
const kTerminalPixels = { width: kCell.width * kColumns, height: kCell.height * kRows };
// Keys are sent in pieces below the server's limit for a message.
const kMaxInput = 16 * 1024;
// A connection given up for another says so (the server keeps the session meanwhile).
const kReconnectingCode = 4000;
// A connection not open by then is given up for another.
const kConnectMs = 10000;
// One for each class a server serves under its own path.
const kStoreKey = `tutor-web-session:${location.pathname}`;
const kDismissedKey = `tutor-web-dismissed:${location.pathname}`;

// The PC's colours, for programs that ask for the 16 colours by number.
const kTheme = {
  background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa', cursorAccent: '#000000',
  black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
  blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
  brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
  brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
};

const screen = document.getElementById('screen');
const keyRow = document.getElementById('keys');
const notice = document.getElementById('notice');
const noticeText = document.getElementById('notice-text');
const codeForm = document.getElementById('code-form');
const codeRow = document.getElementById('code-row');
const codeInput = document.getElementById('code');
const codeShown = document.getElementById('code-shown');
const nameRow = document.getElementById('name-row');
const nameInput = document.getElementById('name');
const againButton = document.getElementById('again');
const messageBar = document.getElementById('message');
const messageText = document.getElementById('message-text');
const messageClose = document.getElementById('message-close');

let terminal;
let advanceProbe;  // a row of the cell font, measured as the browser lays it out
let socket = null;  // the connection that is open now, if any
let classCode = '';  // kept in this page only, for the next start
let learnerName = '';  // the same
let namesAsked = false;  // the server asks every learner for a name
let messageShown = 0;  // the number of the teacher's message in the bar
let againAction = null;
const retry = new Retry(() => connect());
const heartbeat = new Heartbeat((ws) => abandon(ws));

// ---- The session the tab has ---------------------------------------------------------

const stored = {
  get() {
    try {
      const session = JSON.parse(sessionStorage.getItem(kStoreKey) ?? 'null');
      return session && Number.isInteger(session.number) && typeof session.secret === 'string' ? session : null;
    } catch {
      return null;  // storage refused: the tab starts afresh
    }
  },
  set(session) {
    try { sessionStorage.setItem(kStoreKey, JSON.stringify(session)); } catch { /* kept nowhere */ }
  },
  forget() {
    try { sessionStorage.removeItem(kStoreKey); } catch { /* nothing kept */ }
  },
};

// ---- The notice over the terminal ----------------------------------------------------

function show(text, { askCode = false, askName = false, button = '', action = null } = {}) {
  noticeText.textContent = text;
  codeForm.hidden = !askCode && !askName;
  codeRow.hidden = !askCode;
  nameRow.hidden = !askName;
  againButton.hidden = !button;
  againButton.textContent = button;
  againAction = action;
  notice.hidden = false;
  if (askCode) codeInput.value = '';
  if (askName) nameInput.value = learnerName;
  focusPage();
}

function hideNotice() {
  notice.hidden = true;
  focusPage();
}

// The keyboard goes to the terminal, or to what the notice asks for.
function focusPage() {
  if (notice.hidden) terminal.focus();
  else if (!codeForm.hidden) (!codeRow.hidden && (!codeInput.value || nameRow.hidden) ? codeInput : nameInput).focus();
  else if (!againButton.hidden) againButton.focus();
}

// ---- The teacher's message -----------------------------------------------------------

function dismissed() {
  try { return Number(sessionStorage.getItem(kDismissedKey) ?? 0); } catch { return 0; }
}

// "NUMBER TEXT": shown unless this tab dismissed it; no text takes the bar away.
function takeMessage(message) {
  const space = message.indexOf(' ');
  const number = Number(message.slice(0, space));
  const text = message.slice(space + 1);
  if (!Number.isInteger(number) || number <= dismissed() || !text) {
    if (!text) hideMessage();
    return;
  }
  messageShown = number;
  messageText.textContent = text;
  messageBar.hidden = false;
  fit();
}

function hideMessage() {
  if (messageBar.hidden) return;
  messageBar.hidden = true;
  fit();
}

// ---- The terminal on the page --------------------------------------------------------

// The terminal keeps its cells at 8 x 17 pixels of its own and is zoomed as a whole, as large
// as the window allows: on a screen of large pixels by a whole number of them to each of its
// own (its letters and pictures as sharp as the screen can show them); on a screen of pixels
// too small to see (a phone's, 2 and more to a CSS pixel) and in a window too small for one to
// each, as large as fits, never cut off.
function fit() {
  if (!advanceProbe) return;  // not yet on the page
  const ratio = window.devicePixelRatio || 1;
  const keys = keyRow.hidden ? 0 : keyRow.getBoundingClientRect().height;
  // (With room for the few screen pixels the bar's end may be rounded up by, below.)
  const bar = messageBar.hidden ? 0 : messageBar.getBoundingClientRect().height + 5 / ratio;
  // The layout viewport, which a phone does not widen for what overflows it.
  const view = document.documentElement;
  const room = { width: view.clientWidth, height: Math.max(1, view.clientHeight - keys - bar) };
  const fits = Math.min(room.width * ratio / kTerminalPixels.width,
    room.height * ratio / kTerminalPixels.height);
  const whole = Math.floor(fits + 1e-6);
  const pixels = whole >= 1 && ratio < 2 ? whole : fits;  // screen pixels to each of its own
  const zoom = pixels / ratio;
  screen.style.zoom = String(zoom);
  // At whole screen pixels too, and ones the browser lays out exactly: it places things in
  // 64ths of its pixels. (The zoomed element's own lengths are zoomed with it.)
  // (Rounded down, or with `up` up: below the message bar, never over it.)
  const onPixels = (length, up = false) => {
    const step = up ? 1 : -1;
    let pixel = Math.max(0, up ? Math.ceil(length * ratio - 1e-6) : Math.floor(length * ratio + 1e-6));
    for (let tries = 0; tries < 64 && pixel > 0 && !whole64(pixel / ratio); ++tries) pixel += step;
    return pixel / ratio / zoom;
  };
  screen.style.left = `${onPixels((room.width - kTerminalPixels.width * zoom) / 2)}px`;
  screen.style.top = `${onPixels(bar, true) + onPixels((room.height - kTerminalPixels.height * zoom) / 2)}px`;
  screen.classList.toggle('sharp', pixels >= 1);
  keepAdvance(zoom);
}

// The browser keeps a font's size to 1/64 of a pixel: at 125 % or 150 % the cell font comes
// out a little narrower than its cells, and a row of text drifts off the screen's pixels
// towards its end, blurring the letters there. A letter spacing of the difference keeps every
// letter on its cell.
function keepAdvance(zoom) {
  const range = document.createRange();
  range.selectNodeContents(advanceProbe);
  const measured = range.getBoundingClientRect().width / zoom;
  const letters = advanceProbe.textContent.length;
  screen.style.setProperty('--advance-fix', `${(kCell.width * letters - measured) / letters}px`);
}

function whole64(length) {
  return Math.abs(length * 64 - Math.round(length * 64)) < 1e-6;
}

function sizeFields() {
  return `${kColumns} ${kRows} ${kTerminalPixels.width} ${kTerminalPixels.height}`;
}

function sendInput(bytes) {
  if (!socket || socket.readyState !== WebSocket.OPEN) return;
  for (let at = 0; at < bytes.length; at += kMaxInput) socket.send(bytes.subarray(at, at + kMaxInput));
}

// The bytes a keyboard sends for the keys of the key row.
function keyBytes(key) {
  const cursor = (final) => (terminal.modes.applicationCursorKeysMode ? `\x1bO${final}` : `\x1b[${final}`);
  return { up: cursor('A'), down: cursor('B'), enter: '\r', escape: '\x1b', y: 'y', n: 'n' }[key] ?? '';
}

function showKeyRow() {
  if (!keyRow.hidden) return;
  keyRow.hidden = false;
  fit();
}

// ---- The connection ------------------------------------------------------------------

function connect() {
  retry.cancel();
  const ws = openSocket('session');
  socket = ws;
  let told = false;  // whether the server sent a notice before closing
  const opening = setTimeout(() => {
    if (socket === ws && ws.readyState === WebSocket.CONNECTING) abandon(ws);
  }, kConnectMs);
  ws.onopen = () => {
    clearTimeout(opening);
    heartbeat.heard();
    const session = stored.get();
    ws.send(session ? `resume ${session.number} ${session.secret} ${sizeFields()}`
      : `hello ${sizeFields()}` + (classCode ? ` ${classCode}` : '') + (learnerName ? `\n${learnerName}` : ''));
  };
  ws.onmessage = (event) => {
    heartbeat.heard();
    if (typeof event.data !== 'string') {
      terminal.write(new Uint8Array(event.data));
      return;
    }
    const { kind, text } = splitMessage(event.data);
    if (kind === 'session') {
      begin(text);
    } else if (kind === 'pong') {
      heartbeat.answered();
    } else if (kind === 'message') {
      takeMessage(text);
    } else if (kNotices[kind]) {
      told = true;
      kNotices[kind](text);
    }  // any other kind is for a later page: passed over
  };
  ws.onclose = () => {
    clearTimeout(opening);
    if (socket !== ws) return;
    socket = null;
    heartbeat.stop();
    if (!told) lost();
  };
}

// The server has given the tab its session, new or the one it had: the terminal starts empty
// and the server's output paints it.
function begin(text) {
  const [number, secret] = text.split(' ');
  stored.set({ number: Number(number), secret });
  retry.succeeded();
  terminal.reset();
  hideNotice();
  heartbeat.start(socket);
}

// A connection silent for too long after a ping is given up for another.
function abandon(ws) {
  socket = null;
  heartbeat.stop();
  ws.onclose = null;
  ws.onmessage = null;
  try { ws.close(kReconnectingCode); } catch { /* closed already */ }
  lost();
}

// The connection went without a word from the server: the tab comes back by itself.
function lost() {
  show('Нет связи с сервером, подключаюсь снова…');
  retry.later();
}

function startAgain() {
  stored.forget();
  terminal.reset();
  connect();
}

// The notices, each the last message of a connection.
const kNotices = {
  code: (text) => show(text, { askCode: true, askName: namesAsked }),
  name: (text) => {
    namesAsked = true;
    show(text, { askName: true });
  },
  'code-name': (text) => {
    namesAsked = true;
    show(text, { askCode: true, askName: true });
  },
  'code-wrong': (text) => {
    classCode = '';
    show(`${text} Попробуйте ещё раз.`, { askCode: true, askName: namesAsked });
  },
  'code-later': (text) => {
    classCode = '';
    show(text, { button: 'Попробовать снова', action: connect });
  },
  busy: (text) => show(text, { button: 'Попробовать снова', action: connect }),
  taken: (text) => show(text, { button: 'Продолжить здесь', action: connect }),
  stopped: (text) => {
    stored.forget();
    show(text, { button: 'Подключиться снова', action: connect });
  },
};
for (const kind of ['ended', 'idle', 'gone', 'bad-message', 'start-failed']) {
  kNotices[kind] = (text) => {
    stored.forget();
    show(text, { button: 'Начать заново', action: startAgain });
  };
}

// ---- The page's own controls ---------------------------------------------------------

codeForm.addEventListener('submit', (event) => {
  event.preventDefault();
  if (!codeRow.hidden) classCode = codeInput.value;
  if (!nameRow.hidden) learnerName = nameInput.value.trim();
  if ((codeRow.hidden || classCode) && (nameRow.hidden || learnerName)) connect();
  else focusPage();
});
// The code shows as it is typed, so that a wrong keyboard layout is seen; it can be hidden.
codeShown.addEventListener('click', () => {
  const hide = codeInput.type === 'text';
  codeInput.type = hide ? 'password' : 'text';
  codeShown.textContent = hide ? 'Показать' : 'Скрыть';
  codeShown.setAttribute('aria-pressed', String(!hide));
  codeInput.focus();
});
againButton.addEventListener('click', () => againAction?.());
messageClose.addEventListener('click', () => {
  try { sessionStorage.setItem(kDismissedKey, String(messageShown)); } catch { /* shown again on reload */ }
  hideMessage();
  focusPage();
});
for (const button of keyRow.querySelectorAll('button')) {
  // The keyboard stays where it was: a phone's own keyboard stays open.
  button.addEventListener('mousedown', (event) => event.preventDefault());
  button.addEventListener('click', () => terminal.input(keyBytes(button.dataset.key), true));
}
// A click anywhere gives the keyboard back to the terminal (or to the notice's control).
document.addEventListener('mousedown', (event) => {
  if (!notice.hidden && notice.contains(event.target)) return;
  event.preventDefault();
  focusPage();
});
window.addEventListener('focus', () => focusPage());
document.addEventListener('visibilitychange', () => {
  if (document.hidden) return;
  focusPage();
  heartbeat.beat();  // a tab that slept may find its connection gone
});
window.addEventListener('online', () => {
  if (retry.putOff && !socket) connect();
});
// Leaving: the server is told by the close, and ends the session unless the tab comes back
// at once (a reload).
window.addEventListener('pagehide', () => socket?.close(1000));
window.addEventListener('pageshow', (event) => {
  if (event.persisted && !socket) connect();
});
window.addEventListener('resize', () => fit());
// A zoom of the browser changes the size of its pixels, with no resize where the window keeps
// its size in them.
(function watchPixelRatio() {
  window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
    fit();
    watchPixelRatio();
  }, { once: true });
}());
if (window.matchMedia('(any-pointer: coarse)').matches) keyRow.hidden = false;
window.addEventListener('touchstart', () => showKeyRow(), { passive: true });

// ---- Start ---------------------------------------------------------------------------

await document.fonts.load(`${kFontSize}px "${kFont}"`);
// What the terminal says to a screen reader, in the page's language.
Terminal.strings.promptLabel = 'Клавиатура программы';
Terminal.strings.tooMuchOutput = 'Слишком много текста, чтобы прочитать вслух: читайте строки экрана';
terminal = new Terminal({
  cols: kColumns,
  rows: kRows,
  fontFamily: `"${kFont}", monospace`,
  fontSize: kFontSize,
  scrollback: 0,
  theme: kTheme,
  cursorStyle: 'underline',
  cursorBlink: true,
  cursorInactiveStyle: 'none',  // no cursor of the terminal's own while a notice has the keys
  drawBoldTextInBrightColors: false,
});
terminal.loadAddon(new ImageAddon({ sixelSupport: true, iipSupport: true, storageLimit: 32 }));
terminal.open(screen);
advanceProbe = document.createElement('span');
advanceProbe.className = 'advance-probe';
advanceProbe.style.font = `${kFontSize}px "${kFont}"`;
advanceProbe.setAttribute('aria-hidden', 'true');
advanceProbe.textContent = 'x'.repeat(kColumns);
screen.appendChild(advanceProbe);
// The terminal lays its cells out in pixels of its own, whatever the screen's: the page
// zooms it as a whole.
Object.defineProperty(terminal._core._coreBrowserService, 'dpr', { get: () => 1 });
terminal.options.fontSize = kFontSize + 1;  // measured again, in those pixels
terminal.options.fontSize = kFontSize;
terminal.parser.registerCsiHandler({ prefix: '>', final: 'q' }, (params) => {
  if (params.length > 1 || (params[0] ?? 0) !== 0) return false;
  terminal.input(`\x1bP>|${kTerminalName}\x1b\\`, false);
  return true;
});
fit();
terminal.onData((data) => sendInput(new TextEncoder().encode(data)));
terminal.onBinary((data) => sendInput(Uint8Array.from(data, (c) => c.charCodeAt(0) & 0xff)));
show('Подключение…');
// A tab opened in the background starts once it is looked at: a hidden page's timers are slowed,
// and tutor waits only briefly for the terminal's answers when it starts.
if (document.hidden) {
  document.addEventListener('visibilitychange', () => connect(), { once: true });
} else {
  connect();
}
