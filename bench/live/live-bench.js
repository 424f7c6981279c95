// The live view's speed in chromium, on pages of 1,000 and 10,000 table
// rows where each row's quantity field updates a total through page script:
//   edit:       from the key event in chromium to the batch it causes applied
//               in chromium (ms, median and 90th percentile of 30 edits);
//   its parts:  the tab's own editing (key event to the field's text sent:
//               chromium's keystroke, which lays the page out again), the
//               host (its page script, behaviours and the batch's encoding,
//               as the host tells it), the socket with the wait for the
//               tab's thread (chromium draws the typed character before it
//               takes the batch), and the client applying the batch;
//   navigation: from asking chromium for the page to the page shown (ms,
//               median of 5).
// Beside them, chromium alone on the same page opened as a file, its script
// running in chromium: key event to total shown, and navigation to load.
// Each measured key is pressed when the tab is idle (two frames drawn since
// the last change), so that no edit pays for the drawing of the one before.
// Run by scripts/bench-live.sh; never part of the test suite.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serve, launch, shown } = require('../../tests/live/support.js');

function tablePage(rows) {
  let html = '<!DOCTYPE html><html><head><title>Order</title></head><body>' +
    '<p>Total: <span id="total">0</span></p><table id="order"><tbody>';
  for (let i = 0; i < rows; i++)
    html += `<tr><td>Item ${i}</td><td>${(i % 7) + 1}.50</td><td><input id="q${i}" oninput="changed(this)"></td></tr>`;
  html += '</tbody></table><script>\n' +
    'var total = 0; var quantities = {};\n' +
    'function changed(field) { var value = Number(field.value) || 0;' +
    ' total += value - (quantities[field.id] || 0); quantities[field.id] = value;' +
    ' document.getElementById("total").innerText = total; }\n' +
    '</script></body></html>';
  return html;
}

// The same page for chromium alone: its script keeps the total in the tab.
function plainPage(rows) {
  return tablePage(rows).replace('</script>', `
document.addEventListener('keydown', function () { window.benchKeyAt = performance.now(); }, true);
document.addEventListener('input', function () { window.benchShownAt = performance.now(); });
</script>`);
}

// Resolves when the tab has drawn two frames since now and is idle.
function idle(tab) {
  return tab.evaluate(() => new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 20)))));
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
}

async function measure(browser, rows) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vqlive-bench-'));
  const file = path.join(folder, `rows-${rows}.html`);
  fs.writeFileSync(file, tablePage(rows));
  const server = await serve(file);
  const context = await browser.newContext();
  const tab = await context.newPage();
  try {
    const navigation = [];
    for (let i = 0; i < 5; i++) {
      const started = Date.now();
      await tab.goto(server.address);
      await shown(tab);
      await tab.waitForSelector(`#q${rows - 1}`);
      navigation.push(Date.now() - started);
    }
    const field = `#q${Math.floor(rows / 2)}`;
    await tab.click(field);
    await tab.evaluate(() => {
      window.benchKeyAt = 0;
      document.addEventListener('keydown', () => { window.benchKeyAt = performance.now(); }, true);
    });
    const parts = { edit: [], editing: [], host: [], socket: [], apply: [] };
    for (let i = 0; i < 30; i++) {
      const expected = String((i % 9) + 1);
      await tab.keyboard.press('Backspace');
      await tab.waitForFunction(() => window.vqLiveState.ack >= window.vqLiveState.sent);
      await idle(tab);
      await tab.keyboard.press(expected);
      await tab.waitForFunction((total) => window.vqLiveState.ack >= window.vqLiveState.sent &&
        document.getElementById('total').textContent === total, expected);
      const times = await tab.evaluate(() => {
        const s = window.vqLiveState;
        return { edit: s.appliedAt - window.benchKeyAt, editing: s.sentAt - window.benchKeyAt, host: s.hostMs,
          socket: s.receivedAt - s.sentAt - s.hostMs, apply: s.appliedAt - s.receivedAt };
      });
      for (const [name, value] of Object.entries(times)) parts[name].push(value);
    }
    const medians = Object.fromEntries(Object.entries(parts).map(([name, values]) => [name, median(values)]));
    return { rows, ...medians, edit90: percentile(parts.edit, 0.9), navigation: median(navigation),
      ...await measurePlain(context, folder, rows) };
  } finally {
    await context.close();
    await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

async function measurePlain(context, folder, rows) {
  const file = path.join(folder, `plain-${rows}.html`);
  fs.writeFileSync(file, plainPage(rows));
  const tab = await context.newPage();
  const navigation = [];
  for (let i = 0; i < 5; i++) {
    const started = Date.now();
    await tab.goto('file://' + file);
    await tab.waitForSelector(`#q${rows - 1}`);
    navigation.push(Date.now() - started);
  }
  await tab.click(`#q${Math.floor(rows / 2)}`);
  const edits = [];
  for (let i = 0; i < 30; i++) {
    const expected = String((i % 9) + 1);
    await tab.keyboard.press('Backspace');
    await idle(tab);
    await tab.keyboard.press(expected);
    await tab.waitForFunction((total) => document.getElementById('total').textContent === total, expected);
    edits.push(await tab.evaluate(() => window.benchShownAt - window.benchKeyAt));
  }
  await tab.close();
  return { plainEdit: median(edits), plainNavigation: median(navigation) };
}

(async () => {
  const browser = await launch();
  try {
    const columns = [['rows', (r) => r.rows], ['edit ms', (r) => r.edit], ['edit p90', (r) => r.edit90],
      ['tab editing', (r) => r.editing], ['host', (r) => r.host], ['socket+wait', (r) => r.socket],
      ['apply', (r) => r.apply], ['navigation', (r) => r.navigation], ['alone: edit', (r) => r.plainEdit],
      ['navigation', (r) => r.plainNavigation]];
    console.log(columns.map(([title]) => title.padStart(12)).join(''));
    for (const rows of [1000, 10000]) {
      const r = await measure(browser, rows);
      console.log(columns.map(([title, value]) => {
        const v = value(r);
        return (title === 'rows' || title === 'navigation' ? String(v) : v.toFixed(1)).padStart(12);
      }).join(''));
    }
  } finally {
    await browser.close();
  }
})().catch((error) => { console.error(error); process.exit(1); });
