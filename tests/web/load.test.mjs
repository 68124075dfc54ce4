// A class at once: 50 tabs open their sessions together, each goes from the opening through
// the pages into hexdec and converts a number of its own. Every tab must see its own number
// and its own result, and nothing of a session may be left once the tabs have closed.
import assert from 'node:assert/strict';
import test from 'node:test';
import {
  Tab, choose, descendants, eventually, kMainColumn, kSectionColumn, residentKiB, toMainMenu, withServer,
} from './support.mjs';

const kTabs = 50;
// Generous for a loaded machine of 2 cores: each wait is for one step of one tab.
const kStep = { timeout: 90000, interval: 50 };

// What hexdec writes for `hex`.8: the terms digit by digit, then the value.
function expectedResult(hex) {
  const digits = [...hex].map((d) => parseInt(d, 16));
  const terms = digits.map((d, i) => `${d}*16^${digits.length - 1 - i}+`).join('');
  const [mantissa, exponent] = (parseInt(hex, 16) + 0.5).toExponential(10).split('e');
  const sign = exponent.startsWith('-') ? '-' : '+';
  return `${terms}8*16^(-1)+= ${mantissa}E${sign}${exponent.replace(/^[-+]/, '').padStart(2, '0')}`;
}

async function convert(server, number) {
  const hex = number.toString(16);
  const tab = Tab.open(server);
  await tab.opened;
  await toMainMenu(tab, kStep);
  await choose(tab, kMainColumn, 5, kStep);  // "Перевод в десятичную"
  await tab.waitText('Перевод чисел из 2, 8 или 16-ной системы счисления в 10-ную:', kStep);
  tab.keys(' ');
  await choose(tab, kSectionColumn, 6, kStep);  // "Из 16-ной в 10-ную"
  await tab.waitText('Переведете сами ? (y/n)', kStep);
  tab.keys('n');
  await tab.waitText('Введите целую часть шестнадцатиричного числа:', kStep);
  tab.keys(`${hex}\r`);
  await tab.waitText('Введите дробную часть шестнадцатиричного числа:', kStep);
  tab.keys('8\r');
  await tab.waitText(expectedResult(hex), kStep);
  const screen = tab.text();
  const echoed = /Введенное Hex число --> ([0-9a-f]+)\.8/.exec(screen)?.[1];
  tab.close();
  await tab.closed;
  return { hex, echoed, bytes: tab.received };
}

test(`${kTabs} tabs convert a number each, at once`, async () => {
  await withServer(['--max-sessions', String(kTabs), '--max-sessions-per-address', String(kTabs)], async (server) => {
  const idleKiB = residentKiB(server.pid);
  const numbers = Array.from({ length: kTabs }, (_, i) => 0x1000 + 0x111 * i);
  const started = performance.now();
  let busiestKiB = 0;
  const sampler = setInterval(() => {
    if (descendants(server.pid).length >= kTabs) busiestKiB = Math.max(busiestKiB, residentKiB(server.pid));
  }, 200);
  const results = await Promise.all(numbers.map((n) => convert(server, n)));
  clearInterval(sampler);
  const seconds = (performance.now() - started) / 1000;

  for (const { hex, echoed } of results) assert.equal(echoed, hex, `the tab of ${hex} saw ${echoed}`);
  const count = (pattern) => (server.log.match(pattern) ?? []).length;
  await eventually(() => count(/ ended after .*$/gm) === kTabs && server.sessionProcesses().length === 0,
    { timeout: 15000, what: `every session to end after its tab closed:\n${server.log}` });
  assert.equal(count(/ started$/gm), kTabs, server.log);
  assert.equal(count(/ ended after .*: tab closed$/gm), kTabs, server.log);
  const stopped = await server.stop();
  assert.equal(stopped.code, 0);
  assert.deepEqual(server.leftovers(), []);
  const perSession = busiestKiB ? (busiestKiB - idleKiB) / kTabs : NaN;
  console.log(`${kTabs} conversions in ${seconds.toFixed(1)} s; server ${idleKiB} KiB idle, ` +
    `${busiestKiB} KiB with every tab open: ${perSession.toFixed(0)} KiB a session`);
  });
});
