// The live view's speed in chromium, on pages of 1,000 and 10,000 table
// rows where each row's quantity field updates a total through page script:
//   edit:       from the key event in chromium to the batch it causes applied
//               in chromium (ms, median and 90th percentile of 30 edits);
//   round trip: the part of it from the tab sending the field's text to the
//               batch applied (the socket, the host running the page script,
//               the mirror);
//   navigation: from asking chromium for the page to the page shown (ms,
//               median of 5).
// Beside them, chromium alone on the same page opened as a file, its script
// running in chromium: key event to total shown, and navigation to load.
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
    const edits = [];
    const roundTrips = [];
    for (let i = 0; i < 30; i++) {
      const expected = String((i % 9) + 1);
      await tab.keyboard.press('Backspace');
      await tab.waitForFunction(() => window.vqLiveState.ack >= window.vqLiveState.sent);
      await tab.keyboard.press(expected);
      await tab.waitForFunction((total) => window.vqLiveState.ack >= window.vqLiveState.sent &&
        document.getElementById('total').textContent === total, expected);
      const [edit, roundTrip] = await tab.evaluate(() => [window.vqLiveState.appliedAt - window.benchKeyAt,
        window.vqLiveState.appliedAt - window.vqLiveState.sentAt]);
      edits.push(edit);
      roundTrips.push(roundTrip);
    }
    return { rows, edit: median(edits), edit90: percentile(edits, 0.9), roundTrip: median(roundTrips),
      navigation: median(navigation), ...await measurePlain(context, folder, rows) };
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
    console.log(['rows', 'edit ms', 'edit p90', 'round trip', 'navigation', 'chromium alone: edit', 'navigation']
      .map((title, i) => title.padStart(i === 5 ? 22 : 11)).join(''));
    for (const rows of [1000, 10000]) {
      const r = await measure(browser, rows);
      console.log([rows, r.edit.toFixed(1), r.edit90.toFixed(1), r.roundTrip.toFixed(1), r.navigation,
        r.plainEdit.toFixed(1), r.plainNavigation].map((value, i) => String(value).padStart(i === 5 ? 22 : 11)).join(''));
    }
  } finally {
    await browser.close();
  }
})().catch((error) => { console.error(error); process.exit(1); });
