// The README's nginx configuration, run as it stands: HTTPS in front of two classes' tutor-web
// servers, each under its own path, the WebSocket upgrade through it, each class's tabs on its
// own server, and each teacher seeing their own class only. Debian's nginx (./build.sh installs
// nginx-light for the tests).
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
import { Tab, Teacher, eventually, withServer } from './support.mjs';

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

// A code file in `folder`.
function codeFile(folder, name, code) {
  const file = path.join(folder, name);
  fs.writeFileSync(file, `${code}\n`);
  return file;
}

test("the README's nginx in front of two classes' servers, each teacher seeing their own class", async () => {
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
    const origin = `https://localhost:${port}`;
    // The servers as the README starts them, at the proxy's address.
    const options = (name) => ['--base-path', `/${name}/`, '--ask-names',
      '--access-code-file', codeFile(folder, `${name}-code`, `код ${name}`),
      '--teacher-code-file', codeFile(folder, `${name}-teacher`, `учитель ${name}`),
      '--trusted-proxy', '127.0.0.1', '--origin', origin];
    await withServer(options('7a'), async (first) => {
      await withServer(options('7b'), async (second) => {
        const site = example
          .replace('server 127.0.0.1:8081;', `server ${first.host};`)
          .replace('server 192.168.1.21:8080;', `server ${second.host};`)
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
        await eventually(() => get(`${origin}/7a/`).then((r) => r.status === 200, () => false),
          { what: 'nginx to answer' });

        const plain = await get(`http://localhost:${plainPort}/7a/`);
        assert.equal(plain.status, 301);
        assert.equal(plain.headers.location, 'https://localhost/7a/');
        for (const name of ['7a', '7b']) {
          const page = await get(`${origin}/${name}/`);
          assert.match(page.body, /<title>Системы счисления<\/title>/);
          assert.match(page.headers['content-security-policy'], /connect-src 'self'/);
          assert.match((await get(`${origin}/${name}/teacher`)).body, /страница учителя/);
          assert.equal((await get(`${origin}/${name}`)).headers.location, `${origin}/${name}/`);
        }
        assert.equal((await get(`${origin}/`)).status, 404);

        // Each class's learners, through its path, to its server.
        const socket = { rejectUnauthorized: false };
        const learners = { '7a': ['Аня', 'Борис', 'Вера'], '7b': ['Гоша', 'Дима'] };
        const tabs = Object.entries(learners).flatMap(([name, names]) => names.map((learner) => Tab.open(first,
          { url: `wss://localhost:${port}/${name}/session`, origin, socket, code: `код ${name}`, name: learner })));
        await Promise.all(tabs.map((tab) => tab.waitText('Нажмите любую клавишу', { timeout: 30000 })));
        const started = (server) => (server.log.match(/ started$/gm) ?? []).length;
        assert.deepEqual([started(first), started(second)], [3, 2]);
        assert.match(first.log, /^\S+ 127\.0\.0\.1 via 127\.0\.0\.1:\d+ session \d+ started$/m);
        // Each teacher sees their class only; a teacher's code opens its own class's page only.
        for (const [name, server] of [['7a', first], ['7b', second]]) {
          const teacher = Teacher.open(server, { url: `wss://localhost:${port}/${name}/class`, origin, socket, code: `учитель ${name}` });
          await eventually(() => teacher.names().length === learners[name].length, { what: `the class of ${name}` });
          assert.deepEqual(teacher.names(), learners[name]);
          teacher.close();
        }
        const other = Teacher.open(first, { url: `wss://localhost:${port}/7b/class`, origin, socket, code: 'учитель 7a' });
        await other.waitNotice('code-wrong');

        const stranger = Tab.open(first, { url: `wss://localhost:${port}/7a/session`, origin: 'https://evil.example', socket });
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
