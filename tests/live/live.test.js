// The live view in a real browser: pages run in `vqforms serve`, shown and
// used in headless chromium.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { serve, launch, folderWith, shown, vqforms } = require('./support.js');

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

// Serves the page text as form.html in a folder of its own, opens a tab on
// it and hands both to body; stops the server afterwards.
async function withPage(html, body, files = {}) {
  const folder = folderWith({ 'form.html': html, ...files });
  const server = await serve(path.join(folder, 'form.html'));
  const context = await browser.newContext();
  try {
    const tab = await context.newPage();
    await tab.goto(server.address);
    await shown(tab);
    await body(tab, { server, folder, context });
  } finally {
    await context.close();
    assert.equal(await server.stop(), 0, 'vqforms serve ends cleanly on Ctrl-C');
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

function textIs(tab, selector, text) {
  return tab.waitForFunction(([s, t]) => {
    const element = document.querySelector(s);
    return element && element.textContent === t;
  }, [selector, text], { timeout: 15000 });
}

test('typing into a field reaches the page script in the host and its answer comes back', async () => {
  await withPage(`<!DOCTYPE html><html><body>
    <input id="name" oninput="echo.innerText = 'Hello ' + this.value.toUpperCase()">
    <p id="echo">nobody</p></body></html>`, async (tab) => {
    await tab.click('#name');
    await tab.keyboard.type('ann lee');
    await textIs(tab, '#echo', 'Hello ANN LEE');
    assert.equal(await tab.inputValue('#name'), 'ann lee', 'what was typed stays in the field');
    const panel = tab.locator('vq-live-ui .panel');
    assert.equal(await panel.isVisible(), false);
    await tab.keyboard.press('Control+Shift+L');
    await panel.waitFor();
    assert.match(await tab.locator('vq-live-ui .events').textContent(), /page load \/form\.html[\s\S]*batch of/);
  });
});

test('clicking runs the handler in the host, and a check box follows the host', async () => {
  await withPage(`<!DOCTYPE html><html><body>
    <p id="shown">0</p><button id="more" onclick="shown.innerText = Number(shown.innerText) + 1">More</button>
    <input type="checkbox" id="agree" onclick="said.innerText = this.checked ? 'yes' : 'no'"><p id="said">-</p>
    </body></html>`, async (tab) => {
    await tab.click('#more');
    await tab.click('#more');
    await textIs(tab, '#shown', '2');
    await tab.click('#agree');
    await textIs(tab, '#said', 'yes');
    assert.equal(await tab.isChecked('#agree'), true);
    await tab.click('#agree');
    await textIs(tab, '#said', 'no');
    assert.equal(await tab.isChecked('#agree'), false);
  });
});

test('a page script that builds, moves and removes elements is mirrored, script and handlers left out', async () => {
  await withPage(`<!DOCTYPE html><html><body>
    <ul id="list"><li id="first">first</li></ul>
    <button id="build" onclick="build()">Build</button>
    <script>
    function build() {
      var item = document.createElement('li');
      item.id = 'added';
      item.innerHTML = '<b>bold</b> and <i>italic</i>';
      list.appendChild(item);
      list.appendChild(document.getElementById('first'));
      item.style.color = 'rgb(255, 0, 0)';
      item.setAttribute('onclick', 'alert(1)');
      document.getElementById('added').firstChild.innerText = 'BOLD';
    }
    </script></body></html>`, async (tab) => {
    await tab.click('#build');
    await tab.waitForSelector('#added');
    const shape = await tab.evaluate(() => ({
      items: Array.from(document.querySelectorAll('#list > li')).map((li) => li.id),
      text: document.querySelector('#added').textContent,
      color: getComputedStyle(document.querySelector('#added')).color,
      handler: document.querySelector('#added').getAttribute('onclick'),
      buttonHandler: document.querySelector('#build').getAttribute('onclick'),
      scriptText: Array.from(document.scripts).map((s) => s.text).join(''),
    }));
    assert.deepEqual(shape.items, ['added', 'first']);
    assert.equal(shape.text, 'BOLD and italic');
    assert.equal(shape.color, 'rgb(255, 0, 0)');
    assert.equal(shape.handler, null, 'inline handlers stay in the host');
    assert.equal(shape.buttonHandler, null);
    assert.equal(shape.scriptText, '', 'page script stays in the host');
  });
});

test('list choices, a text area, keys, focus and blur reach the host as the user made them', async () => {
  await withPage(`<!DOCTYPE html><html><body><p id="log"></p>
    <select id="size" onchange="log.innerText += 'size:' + this.value + ' '">
      <option value="s">S</option><option value="m">M</option><option value="l">L</option></select>
    <textarea id="notes" onchange="log.innerText += 'notes:' + this.value + ' '"></textarea>
    <input id="field" onfocus="log.innerText += 'focus '" onblur="log.innerText += 'blur '"
           onkeydown="if (event.keyCode == 13) log.innerText += 'enter '">
    </body></html>`, async (tab) => {
    await tab.selectOption('#size', 'l');
    await textIs(tab, '#log', 'size:l ');
    await tab.fill('#notes', 'two\nlines');
    await tab.locator('#notes').blur();
    await textIs(tab, '#log', 'size:l notes:two\nlines ');
    await tab.click('#field');
    await tab.keyboard.press('Enter');
    await tab.locator('#field').blur();
    await textIs(tab, '#log', 'size:l notes:two\nlines focus enter blur ');
    assert.equal(await tab.inputValue('#size'), 'l');
  });
});

test('a link clicked in the tab takes the host to its page unless the page cancels the click', async () => {
  await withPage(`<!DOCTYPE html><html><body><p id="which">first</p>
    <a id="kept" href="second.html" onclick="which.innerText = 'stayed'; return false">kept</a>
    <a id="go" href="second.html"><b>go</b></a></body></html>`, async (tab) => {
    await tab.click('#kept');
    await textIs(tab, '#which', 'stayed');
    await tab.click('#go b');
    await textIs(tab, '#which', 'second');
    assert.equal(new URL(tab.url()).pathname, '/second.html');
  }, { 'second.html': '<!DOCTYPE html><p id="which">second</p>' });
});

test('a script error of the page is shown in the tab', async () => {
  await withPage(`<!DOCTYPE html><html><body>
    <button id="broken" onclick="noSuchFunction()">Broken</button></body></html>`, async (tab) => {
    await tab.click('#broken');
    await tab.locator('vq-live-ui .toast').filter({ hasText: 'noSuchFunction' }).waitFor();
  });
});

test('a timer of the page changes the tab without any input', async () => {
  await withPage(`<!DOCTYPE html><html><body><p id="ticks">0</p>
    <button id="start" onclick="ticks.innerText = 'waiting'; setTimeout(tick, 200)">Start</button>
    <script>var n = 0; function tick() { n++; ticks.innerText = n; if (n < 3) setTimeout(tick, 100); }</script>
    </body></html>`, async (tab) => {
    await tab.click('#start');
    await tab.waitForFunction(() => window.vqLiveState.ack === window.vqLiveState.sent);
    const inputsSent = await tab.evaluate(() => window.vqLiveState.sent);
    await textIs(tab, '#ticks', '3');
    assert.equal(await tab.evaluate(() => window.vqLiveState.sent), inputsSent, 'no input of the tab was needed');
  });
});

test('alert, confirm and prompt are answered in the browser and the answers reach the page', async () => {
  await withPage(`<!DOCTYPE html><html><body><p id="out">-</p>
    <button id="ask" onclick="alert('Hello'); var sure = confirm('Sure?'); var name = prompt('Name?', 'x'); out.innerText = sure + ' ' + name;">Ask</button>
    </body></html>`, async (tab) => {
    await tab.click('#ask');
    const dialog = tab.locator('vq-live-ui .overlay');
    await tab.locator('vq-live-ui .text').filter({ hasText: 'Hello' }).waitFor();
    await tab.locator('vq-live-ui .ok').click();
    await tab.locator('vq-live-ui .text').filter({ hasText: 'Sure?' }).waitFor();
    await tab.locator('vq-live-ui .ok').click();
    await tab.locator('vq-live-ui .text').filter({ hasText: 'Name?' }).waitFor();
    assert.equal(await tab.locator('vq-live-ui .answer').inputValue(), 'x', 'the prompt offers its default');
    await tab.locator('vq-live-ui .answer').fill('Ann');
    await tab.locator('vq-live-ui .ok').click();
    await textIs(tab, '#out', 'true Ann');
    await dialog.waitFor({ state: 'hidden' });
  });
});

test('windows and modeless dialogs the page opens are shown beside it, used there and closed with the host', async () => {
  await withPage(`<!DOCTYPE html><html><body><p id="out">-</p>
    <button id="open" onclick="side = window.open('second.html', 'side')">Open</button>
    <button id="note" onclick="noteWindow = showModelessDialog('note.html', 'from the page')">Note</button>
    </body></html>`, async (tab) => {
    await tab.click('#open');
    const second = tab.locator('vq-live-ui .window', { hasText: 'Second' });
    await second.waitFor();
    assert.equal(await second.frameLocator('iframe').locator('#which').textContent(), 'second window');
    await tab.click('#note');
    const note = tab.locator('vq-live-ui .window.dialog', { hasText: 'Note' });
    await note.waitFor();
    const noteFrame = note.frameLocator('iframe');
    await noteFrame.locator('#args', { hasText: 'from the page' }).waitFor();
    await noteFrame.locator('#answer').click();
    await noteFrame.locator('#args', { hasText: 'clicked with from the page' }).waitFor();
    assert.equal(await tab.evaluate(() => window.vqLiveState.windows), 2);
    await noteFrame.locator('#done').click();
    await note.waitFor({ state: 'detached' });
    await second.locator('.close').click();
    await second.waitFor({ state: 'detached' });
    assert.equal(await tab.evaluate(() => window.vqLiveState.windows), 0);
    await tab.click('#open');
    await second.waitFor();
    await tab.reload();
    await shown(tab);
    await second.waitFor();
    assert.equal(await second.frameLocator('iframe').locator('#which').textContent(), 'second window',
      'a tab that connects again gets the windows the host shows');
  }, {
    'second.html': '<!DOCTYPE html><html><head><title>Second</title></head><body><p id="which">second window</p></body></html>',
    'note.html': `<!DOCTYPE html><html><head><title>Note</title></head><body><p id="args"></p>
      <button id="answer" onclick="args.innerText = 'clicked with ' + window.dialogArguments">Answer</button>
      <button id="done" onclick="window.close()">Done</button>
      <script>args.innerText = window.dialogArguments;</script></body></html>`,
  });
});

test('the upload control asks for a file through the browser, and the host reads the bytes chosen there', async () => {
  const form = `<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:xf="http://www.w3.org/2002/xforms" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
<head><title>Upload</title><xf:model><xf:instance><data xmlns=""><file/><name/></data></xf:instance>
<xf:bind nodeset="file" type="xsd:base64Binary"/></xf:model></head>
<body><xf:upload ref="file"><xf:label>Attach</xf:label><xf:filename ref="../name"/></xf:upload>
<p>Name: <xf:output id="name" ref="name"/></p><p>Bytes: <xf:output id="bytes" ref="file"/></p></body></html>`;
  const folder = folderWith({ 'form.xhtml': form });
  const server = await serve(path.join(folder, 'form.xhtml'));
  const context = await browser.newContext();
  try {
    const tab = await context.newPage();
    await tab.goto(server.address);
    await shown(tab);
    const cases = [
      { what: 'a file chosen', name: 'hello world.txt', bytes: 'hello', shown: 'aGVsbG8=' },
      { what: 'bytes that are no text', name: 'raw.bin', bytes: Buffer.from([0, 255, 10, 13]), shown: 'AP8KDQ==' },
    ];
    for (const entry of cases) {
      await tab.click('button:has-text("Attach")');
      await tab.locator('vq-live-ui .text').filter({ hasText: 'Choose a file' }).waitFor();
      await tab.locator('vq-live-ui .file').setInputFiles({ name: entry.name, mimeType: 'application/octet-stream',
        buffer: Buffer.from(entry.bytes) });
      await tab.locator('vq-live-ui .ok').click();
      await tab.locator('#bytes', { hasText: entry.shown }).waitFor();
      assert.equal((await tab.locator('#name').textContent()).trim(), entry.name, entry.what);
    }
    await tab.click('button:has-text("Attach")');
    await tab.locator('vq-live-ui .overlay').waitFor();
    await tab.locator('vq-live-ui .cancel').click();
    await tab.locator('vq-live-ui .overlay').waitFor({ state: 'hidden' });
    await tab.waitForFunction(() => window.vqLiveState.ack >= window.vqLiveState.sent);
    assert.equal((await tab.locator('#bytes').textContent()).trim(), 'AP8KDQ==', 'a cancelled dialog changes nothing');
    const url = new URL(server.address);
    const unasked = await tab.evaluate((address) => fetch(address, { method: 'POST', body: 'sneaked' }).then((r) => r.status),
      `/.live/upload?dialog=1&name=x.txt&token=${url.searchParams.get('token')}`);
    assert.equal(unasked, 409, 'a file that no open dialog asked for is refused');
  } finally {
    await context.close();
    await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('two tabs show the same page and each sees what the other does', async () => {
  await withPage(`<!DOCTYPE html><html><body><p id="shown">0</p>
    <button id="more" onclick="shown.innerText = Number(shown.innerText) + 1">More</button></body></html>`,
    async (first, { server, context }) => {
      const second = await context.newPage();
      await second.goto(server.address);
      await shown(second);
      await first.click('#more');
      await textIs(second, '#shown', '1');
      await second.click('#more');
      await textIs(first, '#shown', '2');
      await second.reload();
      await shown(second);
      await textIs(second, '#shown', '2');
    });
});

test('a change of the page file or its style sheet on disk reloads the page in the tab', async () => {
  await withPage(`<!DOCTYPE html><html><head><link rel="stylesheet" href="look.css"></head>
    <body><p id="text">before</p></body></html>`, async (tab, { folder }) => {
    await tab.waitForFunction(() => getComputedStyle(document.querySelector('#text')).color === 'rgb(0, 0, 255)');
    fs.writeFileSync(path.join(folder, 'form.html'), `<!DOCTYPE html><html><head><link rel="stylesheet" href="look.css"></head>
      <body><p id="text">after</p></body></html>`);
    await textIs(tab, '#text', 'after');
    fs.writeFileSync(path.join(folder, 'look.css'), '#text { color: rgb(0, 128, 0) }');
    await tab.waitForFunction(() => getComputedStyle(document.querySelector('#text')).color === 'rgb(0, 128, 0)');
  }, { 'look.css': '#text { color: rgb(0, 0, 255) }' });
});

// An HTTP request to the server with the given path and headers; resolves
// with the status (101 for a socket it accepted).
function request(address, requestPath, headers) {
  const url = new URL(address);
  return new Promise((resolve, reject) => {
    const sent = http.request({ host: '127.0.0.1', port: url.port, path: requestPath, headers });
    sent.on('response', (response) => { response.resume(); resolve(response.statusCode); });
    sent.on('upgrade', (response, socket) => { socket.destroy(); resolve(101); });
    sent.on('error', () => resolve('closed'));
    sent.end();
  });
}

test('requests without the token, from another site or for files outside the folder are refused', async () => {
  const outside = folderWith({ 'secret.txt': 'secret' });
  await withPage('<!DOCTYPE html><p>page</p>', async (tab, { server, folder }) => {
    fs.symlinkSync(path.join(outside, 'secret.txt'), path.join(folder, 'link.txt'));
    const url = new URL(server.address);
    const token = url.searchParams.get('token');
    const host = `127.0.0.1:${url.port}`;
    const socket = { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
      'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==', Host: host };
    const cases = [
      { what: 'the page with the token', path: `/form.html?token=${token}`, headers: { Host: host }, status: 200 },
      { what: 'the page without the token', path: '/form.html', headers: { Host: host }, status: 403 },
      { what: 'a wrong token', path: `/form.html?token=${token.replace(/.$/, (c) => (c === '0' ? '1' : '0'))}`, headers: { Host: host }, status: 403 },
      { what: 'another site as Origin', path: `/form.html?token=${token}`, headers: { Host: host, Origin: 'http://example.com' }, status: 403 },
      { what: 'another name as Host', path: `/form.html?token=${token}`, headers: { Host: `attacker.example:${url.port}` }, status: 403 },
      { what: 'a file through a link out of the folder', path: `/link.txt?token=${token}`, headers: { Host: host }, status: 404 },
      { what: 'a path climbing out of the folder', path: `/../../etc/passwd?token=${token}`, headers: { Host: host }, status: 404 },
      { what: 'the folder listed without DIR', path: `/?token=${token}`, headers: { Host: host }, status: 302 },
      { what: 'a socket with the token from the page', path: `/.live/socket?token=${token}`, headers: { ...socket, Origin: `http://${host}` }, status: 101 },
      { what: 'a socket from another site', path: `/.live/socket?token=${token}`, headers: { ...socket, Origin: 'http://example.com' }, status: 'refused' },
      { what: 'a socket without the token', path: '/.live/socket', headers: { ...socket, Origin: `http://${host}` }, status: 'refused' },
      { what: 'a socket without Origin', path: `/.live/socket?token=${token}`, headers: socket, status: 'refused' },
    ];
    for (const entry of cases) {
      const status = await request(server.address, entry.path, entry.headers);
      if (entry.status === 'refused') assert.notEqual(status, 101, entry.what);
      else assert.equal(status, entry.status, entry.what);
    }
    const again = await tab.context().request.get(server.address.replace(/\?.*/, ''), { failOnStatusCode: false });
    assert.equal(again.status(), 200, 'the tab that opened the address goes on without the token (its cookie)');
  });
  fs.rmSync(outside, { recursive: true, force: true });
});

test('the example page renders in the browser with the text the host shows', async () => {
  const example = path.resolve(__dirname, '../../examples/ticker.html');
  const server = await serve(example);
  const context = await browser.newContext();
  try {
    const tab = await context.newPage();
    await tab.goto(server.address);
    await shown(tab);
    const hostText = spawnSync(vqforms, ['run', example, '--dump', 'text'], { encoding: 'utf8' }).stdout;
    const firstLine = hostText.split('\n').find((line) => line.trim());
    assert.ok(firstLine, 'the host shows text on the example page');
    await tab.getByText(firstLine.trim(), { exact: false }).first().waitFor();
    const rendered = await tab.screenshot();
    await tab.evaluate(() => { document.body.style.visibility = 'hidden'; });
    const blank = await tab.screenshot();
    assert.notDeepEqual(rendered, blank, 'the page draws something');
  } finally {
    await context.close();
    await server.stop();
  }
});

test('the side panel shows the report channels of the page live: its events and its instance documents', async () => {
  const example = path.resolve(__dirname, '../../examples/order-form.xhtml');
  const server = await serve(example);
  const context = await browser.newContext();
  try {
    const tab = await context.newPage();
    await tab.goto(server.address + '&panel=1');
    await shown(tab);
    const events = tab.locator('vq-live-ui .channel[data-channel="events"]');
    const instances = tab.locator('vq-live-ui .instances');
    await events.filter({ hasText: 'xforms-model-construct-done' }).waitFor();
    await instances.filter({ hasText: '<total>10.5</total>' }).waitFor();
    const field = tab.locator('input').first();
    await field.fill('3');
    await field.press('Tab');
    await instances.filter({ hasText: '<total>15.5</total>' }).waitFor();
    assert.match(await events.textContent(), /xforms-value-changed/);
  } finally {
    await context.close();
    await server.stop();
  }
});

test('a folder is listed and any page in it opens in the host', async () => {
  const folder = folderWith({ 'a.html': '<!DOCTYPE html><p id="which">page a</p>',
    'forms/b.html': '<!DOCTYPE html><p id="which">page b</p>' });
  const server = await serve(folder);
  const context = await browser.newContext();
  try {
    const tab = await context.newPage();
    await tab.goto(server.address);
    await tab.click('text=forms/');
    await tab.click('text=b.html');
    await shown(tab);
    await textIs(tab, '#which', 'page b');
    assert.equal(new URL(tab.url()).pathname, '/forms/b.html');
  } finally {
    await context.close();
    await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('a page from a URL is shown with its style sheets and images from its own server', async () => {
  const files = {
    '/page.html': ['text/html', '<!DOCTYPE html><html><head><link rel="stylesheet" href="look.css"></head>' +
      '<body><p id="text">remote</p><img id="picture" src="dot.svg"></body></html>'],
    '/look.css': ['text/css', '#text { color: rgb(0, 0, 255) }'],
    '/dot.svg': ['image/svg+xml', '<svg xmlns="http://www.w3.org/2000/svg" width="7" height="7"><rect width="7" height="7"/></svg>'],
  };
  const site = http.createServer((request, response) => {
    const file = files[new URL(request.url, 'http://x').pathname];
    response.writeHead(file ? 200 : 404, { 'Content-Type': file ? file[0] : 'text/plain' });
    response.end(file ? file[1] : 'none');
  });
  await new Promise((resolve) => site.listen(0, '127.0.0.1', resolve));
  const server = await serve(`http://127.0.0.1:${site.address().port}/page.html`);
  const context = await browser.newContext();
  try {
    const tab = await context.newPage();
    await tab.goto(server.address);
    await shown(tab);
    await textIs(tab, '#text', 'remote');
    await tab.waitForFunction(() => getComputedStyle(document.querySelector('#text')).color === 'rgb(0, 0, 255)');
    await tab.waitForFunction(() => document.querySelector('#picture').naturalWidth === 7);
  } finally {
    await context.close();
    await server.stop();
    site.close();
  }
});
