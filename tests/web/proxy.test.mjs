// The README's nginx configuration, run as it stands: HTTPS in front of two tutor-web servers,
// the WebSocket upgrade through it, and the tabs of a class spread over both. Debian's nginx
// (./build.sh installs nginx-light for the tests).
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';
import { Tab, eventually, withServer } from './support.mjs';

const nginx = ['/usr/sbin/nginx', '/usr/bin/nginx'].find((p) => fs.existsSync(p));
const readme = process.env.TUTOR_README ??
  path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../../README.md');

function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

function get(url) {
  const client = url.startsWith('https:') ? https : http;
  return new Promise((resolve, reject) => {
    client.get(url, { rejectUnauthorized: false }, (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (text) => { body += text; });
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body }));
    }).on('error', reject);
  });
}

test('the README\'s nginx in front of two servers', async () => {
  assert.ok(nginx, 'nginx is not installed: ./build.sh test installs nginx-light');
  const example = /```nginx\n([\s\S]*?)```/.exec(fs.readFileSync(readme, 'utf8'))?.[1];
  assert.ok(example, `no nginx example in ${readme}`);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tutor-web-nginx-'));
  let proxy;
  try {
    execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1',
      '-subj', '/CN=localhost', '-keyout', path.join(folder, 'key.pem'),
      '-out', path.join(folder, 'cert.pem')], { stdio: 'ignore' });
    const port = await freePort();
    const plainPort = await freePort();
    // The servers as the README starts them, at the proxy's address.
    const options = ['--max-sessions', '30', '--trusted-proxy', '127.0.0.1', '--origin', `https://localhost:${port}`];
    await withServer(options, async (first) => {
      await withServer(options, async (second) => {
        const site = example
          .replace('server 127.0.0.1:8081;', `server ${first.host};`)
          .replace('server 127.0.0.1:8082;', `server ${second.host};`)
          .replace('listen 443 ssl;', `listen 127.0.0.1:${port} ssl;`)
          .replace('listen 80;', `listen 127.0.0.1:${plainPort};`)
          .replace(/^ *listen \[::\]:\d+( ssl)?;\n/gm, '')
          .replace('/etc/ssl/tutor-web/', `${folder}/`)
          .replace('/etc/ssl/tutor-web/', `${folder}/`);
        assert.ok(site.includes(first.host) && site.includes(second.host) && site.includes(`${port} ssl`));
        assert.ok(site.includes(`${plainPort};`) && !site.includes('[::]'));
        fs.writeFileSync(path.join(folder, 'nginx.conf'),
          `pid ${folder}/nginx.pid;\nerror_log ${folder}/error.log;\nevents {}\n` +
          `http {\naccess_log off;\nclient_body_temp_path ${folder};\nproxy_temp_path ${folder};\n` +
          `${site}\n}\n`);
        proxy = spawn(nginx, ['-p', folder, '-c', path.join(folder, 'nginx.conf'), '-g', 'daemon off;'],
          { stdio: 'ignore' });
        const origin = `https://localhost:${port}`;
        await eventually(() => get(`${origin}/`).then((r) => r.status === 200, () => false),
          { what: 'nginx to answer' });

        const plain = await get(`http://localhost:${plainPort}/somewhere`);
        assert.equal(plain.status, 301);
        assert.equal(plain.headers.location, 'https://localhost/somewhere');
        const page = await get(`${origin}/`);
        assert.match(page.body, /<title>Системы счисления<\/title>/);
        assert.match(page.headers['content-security-policy'], /connect-src 'self'/);

        const socket = { rejectUnauthorized: false };
        const url = `wss://localhost:${port}/session`;
        const tabs = Array.from({ length: 12 }, () => Tab.open(first, { url, origin, socket }));
        await Promise.all(tabs.map((tab) => tab.waitText('Нажмите любую клавишу', { timeout: 30000 })));
        const started = (server) => (server.log.match(/ started$/gm) ?? []).length;
        assert.equal(started(first) + started(second), 12);
        assert.ok(started(first) >= 3 && started(second) >= 3,
          `spread: ${started(first)} and ${started(second)}`);
        assert.match(first.log, /^\S+ 127\.0\.0\.1 via 127\.0\.0\.1:\d+ session \d+ started$/m);

        const stranger = Tab.open(first, { url, origin: 'https://evil.example', socket });
        assert.equal((await stranger.opened.catch((error) => error)).status, 403);

        for (const tab of tabs) tab.close();
        await eventually(() => first.sessionProcesses().length + second.sessionProcesses().length === 0,
          { timeout: 10000, what: 'the sessions to end' });
        for (const server of [first, second]) {
          assert.equal((await server.stop()).code, 0);
          assert.deepEqual(server.leftovers(), []);
        }
      });
    });
  } finally {
    proxy?.kill('SIGTERM');
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
