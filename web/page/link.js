// What both pages of tutor-web do with their WebSocket: open it beside the page, read a text
// message as its kind and the rest, keep a heartbeat that notices a silent link (a browser may
// not notice one that went quiet for minutes), and wait ever longer before connecting again.

// A ping this often, and a connection whose answer is this late is given up for another.
const kBeatMs = 2000;
const kSilenceMs = 5000;
// Coming back after a drop: the first try soon, then ever less often, up to this.
const kFirstRetryMs = 1000;
const kLastRetryMs = 30000;

// The WebSocket named `name` beside the page, over TLS where the page is.
export function openSocket(name) {
  const url = new URL(name, location.href);
  url.protocol = location.protocol === 'https:' ? 'wss:' : 'ws:';
  const ws = new WebSocket(url);
  ws.binaryType = 'arraybuffer';
  return ws;
}

// "KIND TEXT" as { kind, text }.
export function splitMessage(data) {
  const space = data.indexOf(' ');
  return space < 0 ? { kind: data, text: '' } : { kind: data.slice(0, space), text: data.slice(space + 1) };
}

// Connecting again after a drop: each try later than the one before, spread so that a class
// whose server came back does not all connect at the same moment.
export class Retry {
  constructor(connect) {
    this.connect = connect;
    this.tries = 0;
    this.timer = 0;  // set once a try has been put off
  }

  later() {
    const delay = Math.min(kLastRetryMs, kFirstRetryMs * 2 ** this.tries);
    this.timer = setTimeout(this.connect, delay * (0.8 + 0.4 * Math.random()));
    this.tries += 1;
  }

  cancel() { clearTimeout(this.timer); }
  succeeded() { this.tries = 0; }
  get putOff() { return this.timer !== 0; }
}

// A ping when the last one has been answered; `silent(ws)` once one has waited too long.
export class Heartbeat {
  constructor(silent) {
    this.silent = silent;
    this.ws = null;
    this.timer = 0;
    this.heardAt = 0;  // when the server was last heard from
    this.pingAt = 0;  // when the last ping went, 0 once answered
  }

  start(ws) {
    this.stop();
    this.ws = ws;
    this.pingAt = 0;
    this.timer = setInterval(() => this.beat(), kBeatMs);
  }

  stop() {
    clearInterval(this.timer);
    this.timer = 0;
  }

  heard() { this.heardAt = performance.now(); }
  answered() { this.pingAt = 0; }

  beat() {
    const { ws } = this;
    if (!this.timer || !ws || ws.readyState !== WebSocket.OPEN) return;
    const now = performance.now();
    if (this.pingAt && this.heardAt < this.pingAt) {
      if (now - this.pingAt > kSilenceMs) {
        this.stop();
        this.silent(ws);
      }
      return;
    }
    this.pingAt = now;
    ws.send('ping');
  }
}
