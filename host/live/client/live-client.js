// The live view's tab: shows the page the host runs and sends back what the
// user does. Page script never runs here; the host runs it and this script
// mirrors the host's tree, node for node, by the host's node ids.
(function () {
  'use strict';
  const live = window.vqLive;
  if (!live || window.top !== window) return;

  const nodes = new Map();        // host node id -> node shown here
  const idOf = new WeakMap();     // node shown here -> host node id
  const styles = new WeakMap();   // element -> {own, runtime}
  const pending = new WeakMap();  // field -> number of the last input sent for it
  // The times (performance.now()) of the last input sent, message received and
  // batch applied, and the host's own time for the last batch, for benchmarks.
  const state = { pages: 0, batches: 0, ack: 0, sent: 0, appliedAt: 0, sentAt: 0, receivedAt: 0, hostMs: 0, dialogs: 0, log: [] };
  window.vqLiveState = state;
  let socket = null;
  let ui = null;
  let dialog = null;

  // --- what the host sends ---------------------------------------------

  function remember(id, node) {
    const old = nodes.get(id);
    if (old && old !== node && old.parentNode) old.parentNode.removeChild(old);
    nodes.set(id, node);
    idOf.set(node, id);
  }

  function forgetSubtree(root) {
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_ALL);
    for (let node = root; node; node = walker.nextNode()) {
      const id = idOf.get(node);
      if (id !== undefined && nodes.get(id) === node) nodes.delete(id);
    }
  }

  function isInert(node) {
    return node && node.nodeType === 1 && node.localName === 'script';
  }

  function applyStyle(element) {
    const style = styles.get(element) || { own: null, runtime: '' };
    const text = [style.own || '', style.runtime || ''].filter(Boolean).join(';');
    if (text) element.setAttribute('style', text);
    else element.removeAttribute('style');
  }

  function isField(element) {
    return element.localName === 'input' || element.localName === 'textarea' || element.localName === 'select';
  }

  function waitingForHost(element, ack) {
    const number = pending.get(element);
    return number !== undefined && number > ack;
  }

  function setAttribute(element, name, value, ack) {
    if (!element || element.nodeType !== 1 || isInert(element)) return;
    const lower = name.toLowerCase();
    if (lower === 'style') {
      const style = styles.get(element) || { own: null, runtime: '' };
      style.own = value;
      styles.set(element, style);
      applyStyle(element);
      return;
    }
    if (lower === 'http-equiv') return;
    try { element.setAttribute(name, value); } catch (e) { return; }
    if (lower === 'value' && element.localName === 'input' && !waitingForHost(element, ack)) element.value = value;
    if (lower === 'checked' && element.localName === 'input') element.checked = true;
    if (lower === 'selected' && element.localName === 'option') element.selected = true;
  }

  function removeAttribute(element, name) {
    if (!element || element.nodeType !== 1 || isInert(element)) return;
    const lower = name.toLowerCase();
    if (lower === 'style') {
      const style = styles.get(element) || { own: null, runtime: '' };
      style.own = null;
      styles.set(element, style);
      applyStyle(element);
      return;
    }
    element.removeAttribute(name);
    if (lower === 'value' && element.localName === 'input') element.value = '';
    if (lower === 'checked' && element.localName === 'input') element.checked = false;
    if (lower === 'selected' && element.localName === 'option') element.selected = false;
  }

  function makeNode(encoded) {
    const id = encoded[0];
    const name = encoded[1];
    let node;
    if (name === '#text') {
      node = document.createTextNode(encoded[2]);
    } else if (name === '#comment') {
      node = document.createComment(encoded[2]);
    } else {
      try { node = document.createElement(name); } catch (e) { node = document.createElement('vq-unknown'); }
      if (isInert(node)) {
        node.type = 'vq/inert';
      } else {
        const attributes = encoded[2];
        for (const attribute of Object.keys(attributes)) setAttribute(node, attribute, attributes[attribute], Infinity);
        if (encoded[3]) {
          styles.set(node, { own: attributes.style !== undefined ? attributes.style : null, runtime: encoded[3] });
          applyStyle(node);
        }
      }
    }
    remember(id, node);
    return node;
  }

  // Builds a node and its subtree without recursion.
  function build(encoded) {
    const root = makeNode(encoded);
    const stack = [];
    if (encoded.length === 5 && !isInert(root)) stack.push([root, encoded[4], 0]);
    while (stack.length) {
      const top = stack[stack.length - 1];
      if (top[2] >= top[1].length) {
        stack.pop();
        continue;
      }
      const childEncoded = top[1][top[2]++];
      const child = makeNode(childEncoded);
      top[0].appendChild(child);
      if (childEncoded.length === 5 && childEncoded[4].length && !isInert(child)) stack.push([child, childEncoded[4], 0]);
    }
    if (root.localName === 'textarea') root.value = root.textContent;
    return root;
  }

  function insert(parent, node, nextId) {
    const next = nextId ? nodes.get(nextId) : null;
    if (next && next.parentNode === parent) parent.insertBefore(node, next);
    else parent.appendChild(node);
  }

  function textAreaOf(node) {
    const parent = node && node.parentNode;
    return parent && parent.nodeType === 1 && parent.localName === 'textarea' ? parent : null;
  }

  function showPage(message) {
    nodes.clear();
    nodes.set(1, document);
    idOf.set(document, 1);
    for (const child of Array.from(document.childNodes)) if (child.nodeType !== 10) document.removeChild(child);
    const built = message.tree.map(build).filter((node) => node.nodeType !== 3);
    // A page from another server names its files relative to its own address:
    // the base goes in before anything loads.
    if (message.base) {
      const root = built.find((node) => node.nodeType === 1);
      const head = root && (root.querySelector('head') || root);
      if (head) {
        const base = document.createElement('base');
        base.href = message.base;
        head.prepend(base);
      }
    }
    for (const node of built) document.appendChild(node);
    if (!document.documentElement) document.appendChild(document.createElement('html'));
    if (message.path && message.path !== location.pathname) history.replaceState(null, '', message.path + location.search);
    live.path = message.path;
    state.pages++;
    note('page ' + message.reason + ' ' + message.path);
    attachUi();
    if (dialog) showDialog(dialog);
  }

  function applyBatch(message) {
    const ack = message.ack;
    for (const change of message.c) {
      const node = nodes.get(change[1]);
      switch (change[0]) {
        case 'a': {
          const parent = node;
          if (!parent || change[3] === null || isInert(parent)) break;
          const added = build(change[3]);
          insert(parent, added, change[2]);
          const area = textAreaOf(added);
          if (area && !waitingForHost(area, ack)) area.value = area.textContent;
          break;
        }
        case 'r':
          if (node && node.parentNode) {
            const area = textAreaOf(node);
            node.parentNode.removeChild(node);
            forgetSubtree(node);
            if (area && !waitingForHost(area, ack)) area.value = area.textContent;
          }
          break;
        case 'm': {
          const parent = nodes.get(change[2]);
          if (node && parent) insert(parent, node, change[3]);
          break;
        }
        case 's': setAttribute(node, change[2], change[3], ack); break;
        case 'x': removeAttribute(node, change[2]); break;
        case 't':
          if (node && node.nodeType !== 1) {
            node.data = change[2];
            const area = textAreaOf(node);
            if (area && !waitingForHost(area, ack)) area.value = area.textContent;
          }
          break;
        case 'y':
          if (node && node.nodeType === 1 && !isInert(node)) {
            const style = styles.get(node) || { own: node.getAttribute('style'), runtime: '' };
            style.runtime = change[2];
            styles.set(node, style);
            applyStyle(node);
          }
          break;
      }
    }
    state.batches++;
    state.ack = ack;
    state.hostMs = message.host || 0;
    state.appliedAt = performance.now();
    if (message.c.length) note('batch of ' + message.c.length + ' change(s), input ' + ack + ' done');
  }

  function receive(message) {
    switch (message.t) {
      case 'page': showPage(message); break;
      case 'batch': applyBatch(message); break;
      case 'dialog': dialog = message; state.dialogs++; showDialog(message); note(message.kind + ': ' + message.text); break;
      case 'message': note('message: ' + message.text); showToast(message.text); break;
      case 'dialog-closed': if (dialog && dialog.id === message.id) { dialog = null; hideDialog(); } break;
      case 'closed':
        for (const child of Array.from(document.childNodes)) if (child.nodeType !== 10) document.removeChild(child);
        document.appendChild(document.createElement('html')).textContent = 'The page closed its window.';
        attachUi();
        break;
    }
  }

  // --- what the user does ----------------------------------------------

  function send(kind, id, text) {
    if (!socket || socket.readyState !== WebSocket.OPEN) return 0;
    const number = ++state.sent;
    socket.send(number + '\t' + kind + '\t' + id + (text === undefined ? '' : '\t' + text));
    state.sentAt = performance.now();
    return number;
  }

  // The nearest node (itself or an ancestor) the host knows.
  function hostNode(target) {
    for (let node = target; node; node = node.parentNode) {
      const id = idOf.get(node);
      if (id !== undefined && id !== 1) return { node, id };
    }
    return null;
  }

  const keyNames = {
    Enter: 'Enter', Escape: 'Escape', Tab: 'Tab', Backspace: 'Backspace', Delete: 'Delete',
    ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
    PageUp: 'PageUp', PageDown: 'PageDown', Home: 'Home', End: 'End', ' ': 'Space',
  };

  function fromUi(event) {
    return ui && event.composedPath().includes(ui);
  }

  document.addEventListener('click', (event) => {
    if (fromUi(event)) return;
    const found = hostNode(event.target);
    if (!found) return;
    const element = found.node;
    const checkable = element.localName === 'input' && (element.type === 'checkbox' || element.type === 'radio');
    if (checkable || element.closest('a[href]') || element.type === 'submit') event.preventDefault();
    send('click', found.id);
  }, true);

  document.addEventListener('submit', (event) => event.preventDefault(), true);

  document.addEventListener('keydown', (event) => {
    if (event.ctrlKey && event.shiftKey && (event.key === 'L' || event.key === 'l')) {
      event.preventDefault();
      togglePanel();
      return;
    }
    if (fromUi(event) || dialog) return;
    const found = hostNode(event.target);
    if (!found) return;
    const name = keyNames[event.key] || (event.key.length === 1 ? event.key : null);
    if (name) send('key', found.id, name);
  }, true);

  document.addEventListener('input', (event) => {
    if (fromUi(event)) return;
    const found = hostNode(event.target);
    if (!found || !isField(found.node) || found.node.localName === 'select') return;
    const element = found.node;
    if (element.type === 'checkbox' || element.type === 'radio') return;
    pending.set(element, send('input', found.id, element.value));
  }, true);

  document.addEventListener('change', (event) => {
    if (fromUi(event)) return;
    const found = hostNode(event.target);
    if (!found) return;
    const element = found.node;
    if (element.localName === 'select') {
      const chosen = Array.from(element.options).filter((option) => option.selected)
        .map((option) => idOf.get(option)).filter((id) => id !== undefined);
      send('select', found.id, chosen.join(','));
      return;
    }
    if (element.type === 'checkbox' || element.type === 'radio') return;
    send('change', found.id);
  }, true);

  document.addEventListener('focusin', (event) => {
    if (fromUi(event)) return;
    const found = hostNode(event.target);
    if (found) send('focus', found.id);
  }, true);

  document.addEventListener('focusout', (event) => {
    if (fromUi(event) || event.relatedTarget) return;
    send('blur', 0);
  }, true);

  // --- dialogs, status and the author's panel -------------------------

  function attachUi() {
    if (!ui) {
      ui = document.createElement('vq-live-ui');
      const shadow = ui.attachShadow({ mode: 'open' });
      shadow.innerHTML =
        '<style>' +
        ':host{all:initial}' +
        '.overlay{position:fixed;inset:0;background:rgba(0,0,0,.35);display:none;align-items:center;justify-content:center;z-index:2147483646;font:14px sans-serif}' +
        '.box{background:#fff;color:#000;padding:16px;border-radius:6px;min-width:280px;max-width:60vw;box-shadow:0 4px 24px rgba(0,0,0,.4)}' +
        '.text{white-space:pre-wrap;margin-bottom:12px}.buttons{text-align:right;margin-top:12px}button{margin-left:8px}' +
        'input{width:100%;box-sizing:border-box}' +
        '.status{position:fixed;top:0;left:0;right:0;background:#b00;color:#fff;font:13px sans-serif;padding:4px 8px;display:none;z-index:2147483647}' +
        '.panel{position:fixed;top:0;right:0;bottom:0;width:340px;background:#f7f7f7;color:#000;border-left:1px solid #999;font:12px monospace;overflow:auto;display:none;z-index:2147483645;padding:6px}' +
        '.toast{position:fixed;bottom:8px;left:8px;max-width:70vw;background:#333;color:#fff;font:13px sans-serif;padding:6px 10px;border-radius:4px;display:none;z-index:2147483647;white-space:pre-wrap}' +
        '.panel h2{font:bold 13px sans-serif;margin:8px 0 4px}' +
        '</style>' +
        '<div class="status" part="status"></div><div class="toast"></div>' +
        '<div class="overlay" role="dialog"><div class="box"><div class="text"></div><input class="answer">' +
        '<div class="buttons"><button class="ok">OK</button><button class="cancel">Cancel</button></div></div></div>' +
        '<div class="panel"><h2>Events</h2><div class="events"></div>' +
        '<h2>Instance documents</h2><div class="instances">The page reports none.</div></div>';
      shadow.querySelector('.ok').addEventListener('click', () => answer(true));
      shadow.querySelector('.cancel').addEventListener('click', () => answer(false));
      shadow.querySelector('.answer').addEventListener('keydown', (event) => {
        if (event.key === 'Enter') answer(true);
        if (event.key === 'Escape') answer(false);
      });
      if (new URLSearchParams(location.search).get('panel') === '1') shadow.querySelector('.panel').style.display = 'block';
    }
    document.documentElement.appendChild(ui);
    renderLog();
  }

  function part(selector) {
    return ui.shadowRoot.querySelector(selector);
  }

  function showDialog(message) {
    attachUi();
    part('.text').textContent = message.text;
    const field = part('.answer');
    field.style.display = message.kind === 'prompt' ? 'block' : 'none';
    field.value = message.value || '';
    part('.cancel').style.display = message.kind === 'alert' ? 'none' : 'inline-block';
    part('.overlay').style.display = 'flex';
    (message.kind === 'prompt' ? field : part('.ok')).focus();
  }

  function hideDialog() {
    if (ui) part('.overlay').style.display = 'none';
  }

  function answer(accepted) {
    if (!dialog) return;
    const text = dialog.kind === 'prompt' && accepted ? 'ok\t' + part('.answer').value : accepted ? 'ok' : 'cancel';
    send('answer', dialog.id, text);
    dialog = null;
    hideDialog();
  }

  function togglePanel() {
    attachUi();
    const panel = part('.panel');
    panel.style.display = panel.style.display === 'block' ? 'none' : 'block';
  }

  function note(line) {
    state.log.push(new Date().toISOString().slice(11, 23) + ' ' + line);
    if (state.log.length > 200) state.log.shift();
    if (ui) renderLog();
  }

  function renderLog() {
    const events = part('.events');
    if (events) events.textContent = state.log.slice(-60).join('\n');
    if (events) events.style.whiteSpace = 'pre-wrap';
  }

  let toastTimer = 0;
  function showToast(text) {
    attachUi();
    const toast = part('.toast');
    toast.textContent = text;
    toast.style.display = 'block';
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => { toast.style.display = 'none'; }, 6000);
  }

  function showStatus(text) {
    if (!ui) attachUi();
    const status = part('.status');
    status.textContent = text;
    status.style.display = text ? 'block' : 'none';
  }

  // --- the socket ------------------------------------------------------

  function connect() {
    const address = (location.protocol === 'https:' ? 'wss:' : 'ws:') + '//' + location.host + '/.live/socket?token=' +
      encodeURIComponent(live.token) + '&path=' + encodeURIComponent(live.path);
    socket = new WebSocket(address);
    socket.onopen = () => showStatus('');
    socket.onmessage = (event) => { state.receivedAt = performance.now(); receive(JSON.parse(event.data)); };
    socket.onclose = () => {
      showStatus('The connection to vqforms is lost; trying again…');
      setTimeout(connect, 500);
    };
  }

  connect();
})();
