// What the browser tests share: a `vqforms serve` of their own on a free
// port of 127.0.0.1, and Debian's chromium driven headless by playwright-core.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const vqforms = process.env.VQFORMS_BIN || path.resolve(__dirname, '../../build/bin/vqforms');
const chromiumPath = process.env.VQ_CHROMIUM || '/usr/bin/chromium';

// Starts `vqforms serve target …` and resolves with the address it prints.
function serve(target, extraArguments = []) {
  return new Promise((resolve, reject) => {
    const child = spawn(vqforms, ['serve', target, ...extraArguments], { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let errors = '';
    child.stdout.on('data', (data) => {
      out += data;
      const line = out.split('\n')[0];
      if (out.includes('\n')) resolve({ address: line.trim(), child, errors: () => errors, stop: () => stop(child) });
    });
    child.stderr.on('data', (data) => { errors += data; });
    child.on('exit', (code) => reject(new Error(`vqforms serve ended (${code}): ${errors}`)));
  });
}

function stop(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null) return resolve(child.exitCode);
    child.removeAllListeners('exit');
    child.on('exit', (code) => resolve(code));
    child.kill('SIGINT');
  });
}

async function launch() {
  return chromium.launch({ executablePath: chromiumPath, args: ['--no-sandbox', '--disable-gpu'] });
}

// A folder of its own holding the given files (name -> text).
function folderWith(files) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vqlive-'));
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
    fs.writeFileSync(path.join(folder, name), text);
  }
  return folder;
}

// Waits until the tab shows the host's page.
async function shown(page) {
  await page.waitForFunction(() => window.vqLiveState && window.vqLiveState.pages > 0);
}

module.exports = { serve, launch, folderWith, shown, vqforms };
