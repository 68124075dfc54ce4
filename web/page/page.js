// The page of tutor-web: one learner's run of tutor in a terminal of 80 x 30 cells.
//
// The server is told the terminal's size and, when the class has one, its code; then keys and
// the terminal's answers go to it as binary messages, and tutor's output comes back the same
// way. Text messages from the server are notices: "KIND TEXT".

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

const kColumns = 80;
const kRows = 30;
const kFont = 'Tutor Unifont';
// The graphics screen is 640 x 480 pixels, drawn at one pixel a pixel from the top-left cell
// with a row free below it: cells of at least 8 x 17 pixels.
const kMinCellWidth = 8;
const kMinCellHeight = 17;
// Keys are sent in pieces below the server's limit for a message.
const kMaxInput = 16 * 1024;

// The PC's colours, for programs that ask for the 16 colours by number.
const kTheme = {
  background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa', cursorAccent: '#000000',
  black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
  blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
  brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
  brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
};

const screen = document.getElementById('screen');
const notice = document.getElementById('notice');
const noticeText = document.getElementById('notice-text');
const codeForm = document.getElementById('code-form');
const codeInput = document.getElementById('code');
const againButton = document.getElementById('again');

let terminal;
let socket = null;
let classCode = '';  // kept in this page only, for the next start
let cell = { width: 0, height: 0 };

function show(text, { askCode = false, button = '' } = {}) {
  noticeText.textContent = text;
  codeForm.hidden = !askCode;
  againButton.hidden = !button;
  againButton.textContent = button;
  notice.hidden = false;
  if (askCode) {
    codeInput.value = '';
    codeInput.focus();
  } else if (button) {
    againButton.focus();
  }
}

function hideNotice() {
  notice.hidden = true;
  terminal.focus();
}

// The size of a cell as the terminal draws it (the terminal keeps it to itself).
function cellSize() {
  const dimensions = terminal._core._renderService.dimensions.css.cell;
  return { width: dimensions.width, height: dimensions.height };
}

// Whether a length is whole pixels, as nearly as a zoomed page's pixels can be.
function whole(length) {
  return Math.abs(length - Math.round(length)) < 0.01;
}

// The largest font whose cells are whole pixels and fit the terminal in the window. Cells of
// fractional pixels would make the terminal report a rounded size to the program, and the
// pictures it places by that size would land off their cells. At some zooms (110 %, 67 %) no
// font has whole cells: then the largest whose cells fit, and the program is told no pixels.
function fitFont() {
  const room = { width: window.innerWidth, height: window.innerHeight };
  const start = Math.max(Math.floor(room.height / kRows) + 4, 20);
  let fallback = null;
  let fitting = null;
  let size = start;
  for (; size >= 8; size -= 0.5) {
    terminal.options.fontSize = size;
    const { width, height } = cellSize();
    const fits = width * kColumns <= room.width && height * kRows <= room.height;
    fitting ??= fits ? size : null;
    if (!whole(width) || !whole(height)) continue;
    if (width < kMinCellWidth || height < kMinCellHeight) break;
    fallback = size;
    if (fits) break;
  }
  // Whole cells that fit; else the smallest whole ones of the least size or more; else the
  // largest whole ones below it; with no whole cells at all, the largest cells that fit.
  terminal.options.fontSize = fallback ?? (size >= 8 ? size : fitting ?? 8);
  cell = cellSize();
  cell.whole = whole(cell.width) && whole(cell.height);
  // The terminal answers the program's questions for its size in pixels only where it has
  // whole ones: a program that knows no cell size sends whole pictures, which land right.
  terminal.options.windowOptions = {
    ...terminal.options.windowOptions, getCellSizePixels: cell.whole, getWinSizePixels: cell.whole,
  };
  screen.style.left = `${Math.max(0, Math.floor((room.width - cell.width * kColumns) / 2))}px`;
  screen.style.top = `${Math.max(0, Math.floor((room.height - cell.height * kRows) / 2))}px`;
}

// The terminal's size in cells and in pixels (0 where its cells are not whole pixels).
function sizeFields() {
  const [width, height] = cell.whole ? [Math.round(cell.width) * kColumns, Math.round(cell.height) * kRows] : [0, 0];
  return `${kColumns} ${kRows} ${width} ${height}`;
}

function sendInput(bytes) {
  if (!socket || socket.readyState !== WebSocket.OPEN) return;
  for (let at = 0; at < bytes.length; at += kMaxInput) socket.send(bytes.subarray(at, at + kMaxInput));
}

function connect() {
  terminal.reset();
  show('Подключение…');
  const url = new URL('session', location.href);
  url.protocol = location.protocol === 'https:' ? 'wss:' : 'ws:';
  const ws = new WebSocket(url);
  ws.binaryType = 'arraybuffer';
  socket = ws;
  let told = false;  // whether the server sent a notice before closing
  ws.onopen = () => {
    ws.send(`hello ${sizeFields()}` + (classCode ? ` ${classCode}` : ''));
  };
  ws.onmessage = (event) => {
    if (typeof event.data !== 'string') {
      if (!notice.hidden && !told) hideNotice();
      terminal.write(new Uint8Array(event.data));
      return;
    }
    told = true;
    const space = event.data.indexOf(' ');
    const kind = space < 0 ? event.data : event.data.slice(0, space);
    const text = space < 0 ? '' : event.data.slice(space + 1);
    takeNotice(kind, text);
  };
  ws.onclose = () => {
    if (socket === ws) socket = null;
    if (!told) show('Нет связи с сервером.', { button: 'Подключиться снова' });
  };
}

function takeNotice(kind, text) {
  switch (kind) {
    case 'code':
      show(text, { askCode: true });
      break;
    case 'code-wrong':
      classCode = '';
      show(`${text} Попробуйте ещё раз.`, { askCode: true });
      break;
    case 'code-later':
    case 'busy':
      classCode = kind === 'code-later' ? '' : classCode;
      show(text, { button: 'Попробовать снова' });
      break;
    case 'stopped':
      show(text, { button: 'Подключиться снова' });
      break;
    default:  // ended, idle and the rest: the session is over
      show(text, { button: 'Начать заново' });
      break;
  }
}

codeForm.addEventListener('submit', (event) => {
  event.preventDefault();
  classCode = codeInput.value;
  if (classCode) connect();
});
againButton.addEventListener('click', () => connect());

await document.fonts.load(`16px "${kFont}"`);
// What the terminal says to a screen reader, in the page's language.
Terminal.strings.promptLabel = 'Клавиатура программы';
Terminal.strings.tooMuchOutput = 'Слишком много текста, чтобы прочитать вслух: читайте строки экрана';
terminal = new Terminal({
  cols: kColumns,
  rows: kRows,
  fontFamily: `"${kFont}", monospace`,
  fontSize: 18,
  scrollback: 0,
  theme: kTheme,
  cursorStyle: 'underline',
  cursorBlink: true,
  cursorInactiveStyle: 'none',  // no cursor of the terminal's own while a notice has the keys
  drawBoldTextInBrightColors: false,
});
terminal.loadAddon(new ImageAddon({ iipSupport: false, storageLimit: 32 }));
terminal.open(screen);
fitFont();
terminal.onData((data) => sendInput(new TextEncoder().encode(data)));
terminal.onBinary((data) => sendInput(Uint8Array.from(data, (c) => c.charCodeAt(0) & 0xff)));
window.addEventListener('resize', () => {
  const before = cell;
  fitFont();
  if ((cell.width !== before.width || cell.height !== before.height) && socket?.readyState === WebSocket.OPEN) {
    socket.send(`size ${sizeFields()}`);
  }
});
// A tab opened in the background starts once it is looked at: a hidden page's timers are slowed,
// and tutor waits only briefly for the terminal's answers when it starts.
if (document.hidden) {
  document.addEventListener('visibilitychange', () => connect(), { once: true });
} else {
  connect();
}
