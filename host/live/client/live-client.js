// The live view's tab: shows the page the host runs and sends back what the
// user does. Page script never runs here; the host runs it and this script
// mirrors the host's tree, node for node, by the host's node ids.
(function () {
  'use strict';
  const live = window.vqLive;
  if (!live || window.top !== window) return;

  // The times (performance.now()) of the last input sent, message received and
  // batch applied, and the host's own time for the last batch, for benchmarks.
  const state = { pages: 0, batches: 0, ack: 0, sent: 0, appliedAt: 0, sentAt: 0, receivedAt: 0, hostMs: 0, dialogs: 0, windows: 0, log: [] };
  window.vqLiveState = state;
  let socket = null;
  let ui = null;
  let dialog = null;

  // One mirrored page: the first window's in this tab's own document, every
  // other window's and dialog's in a frame of its own overlay.
  class View {
    constructor(windowId, doc) {
      this.windowId = windowId;
      this.doc = doc;
      this.nodes = new Map();        // host node id -> node shown here
      this.idOf = new WeakMap();     // node shown here -> host node id
      this.styles = new WeakMap();   // element -> {own, runtime}
      this.pending = new WeakMap();  // field -> number of the last input sent for it
    }

    // How an input names a node of this view to the host.
    hostName(id) {
      return this.windowId ? this.windowId + ':' + id : String(id);
    }

    remember(id, node) {
      const old = this.nodes.get(id);
      if (old && old !== node && old.parentNode) old.parentNode.removeChild(old);
      this.nodes.set(id, node);
      this.idOf.set(node, id);
    }

    forgetSubtree(root) {
      const walker = this.doc.createTreeWalker(root, NodeFilter.SHOW_ALL);
      for (let node = root; node; node = walker.nextNode()) {
        const id = this.idOf.get(node);
        if (id !== undefined && this.nodes.get(id) === node) this.nodes.delete(id);
      }
    }

    applyStyle(element) {
      const style = this.styles.get(element) || { own: null, runtime: '' };
      const text = [style.own || '', style.runtime || ''].filter(Boolean).join(';');
      if (text) element.setAttribute('style', text);
      else element.removeAttribute('style');
    }

    waitingForHost(element, ack) {
      const number = this.pending.get(element);
      return number !== undefined && number > ack;
    }

    setAttribute(element, name, value, ack) {
      if (!element || element.nodeType !== 1 || isInert(element)) return;
      const lower = name.toLowerCase();
      if (lower === 'style') {
        const style = this.styles.get(element) || { own: null, runtime: '' };
        style.own = value;
        this.styles.set(element, style);
        this.applyStyle(element);
        return;
      }
      if (lower === 'http-equiv') return;
      try { element.setAttribute(name, value); } catch (e) { return; }
      if (lower === 'value' && element.localName === 'input' && !this.waitingForHost(element, ack)) element.value = value;
      if (lower === 'checked' && element.localName === 'input') element.checked = true;
      if (lower === 'selected' && element.localName === 'option') element.selected = true;
    }

    removeAttribute(element, name) {
      if (!element || element.nodeType !== 1 || isInert(element)) return;
      const lower = name.toLowerCase();
      if (lower === 'style') {
        const style = this.styles.get(element) || { own: null, runtime: '' };
        style.own = null;
        this.styles.set(element, style);
        this.applyStyle(element);
        return;
      }
      element.removeAttribute(name);
      if (lower === 'value' && element.localName === 'input') element.value = '';
      if (lower === 'checked' && element.localName === 'input') element.checked = false;
      if (lower === 'selected' && element.localName === 'option') element.selected = false;
    }

    makeNode(encoded) {
      const id = encoded[0];
      const name = encoded[1];
      let node;
      if (name === '#text') {
        node = this.doc.createTextNode(encoded[2]);
      } else if (name === '#comment') {
        node = this.doc.createComment(encoded[2]);
      } else {
        try { node = this.doc.createElement(name); } catch (e) { node = this.doc.createElement('vq-unknown'); }
        if (isInert(node)) {
          node.type = 'vq/inert';
        } else {
          const attributes = encoded[2];
          for (const attribute of Object.keys(attributes)) this.setAttribute(node, attribute, attributes[attribute], Infinity);
          if (encoded[3]) {
            this.styles.set(node, { own: attributes.style !== undefined ? attributes.style : null, runtime: encoded[3] });
            this.applyStyle(node);
          }
        }
      }
      this.remember(id, node);
      return node;
    }

    // Builds a node and its subtree without recursion.
    build(encoded) {
      const root = this.makeNode(encoded);
      const stack = [];
      if (encoded.length === 5 && !isInert(root)) stack.push([root, encoded[4], 0]);
      while (stack.length) {
        const top = stack[stack.length - 1];
        if (top[2] >= top[1].length) {
          stack.pop();
          continue;
        }
        const childEncoded = top[1][top[2]++];
        const child = this.makeNode(childEncoded);
        top[0].appendChild(child);
        if (childEncoded.length === 5 && childEncoded[4].length && !isInert(child)) stack.push([child, childEncoded[4], 0]);
      }
      if (root.localName === 'textarea') root.value = root.textContent;
      return root;
    }

    insert(parent, node, nextId) {
      const next = nextId ? this.nodes.get(nextId) : null;
      if (next && next.parentNode === parent) parent.insertBefore(node, next);
      else parent.appendChild(node);
    }

    // Replaces what the document shows with the host's tree; base: the
    // address the page's files are named relative to ("" for none).
    show(tree, base) {
      const doc = this.doc;
      this.nodes.clear();
      this.nodes.set(1, doc);
      this.idOf.set(doc, 1);
      for (const child of Array.from(doc.childNodes)) if (child.nodeType !== 10) doc.removeChild(child);
      const built = tree.map((encoded) => this.build(encoded)).filter((node) => node.nodeType !== 3);
      // A page from another place names its files relative to its own
      // address: the base goes in before anything loads.
      if (base) {
        const root = built.find((node) => node.nodeType === 1);
        const head = root && (root.querySelector('head') || root);
        if (head) {
          const element = doc.createElement('base');
          element.href = new URL(base, location.href).href;
          head.prepend(element);
        }
      }
      for (const node of built) doc.appendChild(node);
      if (!doc.documentElement) doc.appendChild(doc.createElement('html'));
    }

    applyBatch(changes, ack) {
      for (const change of changes) {
        const node = this.nodes.get(change[1]);
        switch (change[0]) {
          case 'a': {
            const parent = node;
            if (!parent || change[3] === null || isInert(parent)) break;
            const added = this.build(change[3]);
            this.insert(parent, added, change[2]);
            const area = textAreaOf(added);
            if (area && !this.waitingForHost(area, ack)) area.value = area.textContent;
            break;
          }
          case 'r':
            if (node && node.parentNode) {
              const area = textAreaOf(node);
              node.parentNode.removeChild(node);
              this.forgetSubtree(node);
              if (area && !this.waitingForHost(area, ack)) area.value = area.textContent;
            }
            break;
          case 'm': {
            const parent = this.nodes.get(change[2]);
            if (node && parent) this.insert(parent, node, change[3]);
            break;
          }
          case 's': this.setAttribute(node, change[2], change[3], ack); break;
          case 'x': this.removeAttribute(node, change[2]); break;
          case 't':
            if (node && node.nodeType !== 1) {
              node.data = change[2];
              const area = textAreaOf(node);
              if (area && !this.waitingForHost(area, ack)) area.value = area.textContent;
            }
            break;
          case 'y':
            if (node && node.nodeType === 1 && !isInert(node)) {
              const style = this.styles.get(node) || { own: node.getAttribute('style'), runtime: '' };
              style.runtime = change[2];
              this.styles.set(node, style);
              this.applyStyle(node);
            }
            break;
        }
      }
    }

    // The nearest node (itself or an ancestor) the host knows.
    hostNode(target) {
      for (let node = target; node; node = node.parentNode) {
        const id = this.idOf.get(node);
        if (id !== undefined && id !== 1) return { node, id };
      }
      return null;
    }
  }

  function isInert(node) {
    return node && node.nodeType === 1 && node.localName === 'script';
  }

  function isField(element) {
    return element.localName === 'input' || element.localName === 'textarea' || element.localName === 'select';
  }

  function textAreaOf(node) {
    const parent = node && node.parentNode;
    return parent && parent.nodeType === 1 && parent.localName === 'textarea' ? parent : null;
  }

  // --- what the host sends ---------------------------------------------

  const main = new View(0, document);
  const others = new Map();  // window number -> {view, box, frame}

  function showPage(message) {
    if (message.w) {
      showOtherWindow(message);
      return;
    }
    // The page's frames go with the document; the host sends the other
    // windows' pages again after the first window's.
    for (const windowId of Array.from(others.keys())) closeOtherWindow(windowId);
    main.show(message.tree, message.base);
    if (message.path && message.path !== location.pathname) history.replaceState(null, '', message.path + location.search);
    live.path = message.path;
    state.pages++;
    note('page ' + message.reason + ' ' + message.path);
    attachUi();
    if (dialog) showDialog(dialog);
  }

  function applyBatch(message) {
    const ack = message.ack;
    const other = message.w ? others.get(message.w) : null;
    if (message.w && !other) return;
    (other ? other.view : main).applyBatch(message.c, ack);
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
      case 'dialog':
        if (ui && (!dialog || dialog.id !== message.id)) part('.file').value = '';
        dialog = message;
        state.dialogs++;
        showDialog(message);
        note(message.kind + ': ' + message.text);
        break;
      case 'message': note('message: ' + message.text); showToast(message.text); break;
      case 'report': showReport(message); break;
      case 'dialog-closed': if (dialog && dialog.id === message.id) { dialog = null; hideDialog(); } break;
      case 'closed':
        if (message.w) {
          closeOtherWindow(message.w);
          break;
        }
        for (const windowId of Array.from(others.keys())) closeOtherWindow(windowId);
        for (const child of Array.from(document.childNodes)) if (child.nodeType !== 10) document.removeChild(child);
        document.appendChild(document.createElement('html')).textContent = 'The page closed its window.';
        attachUi();
        break;
    }
  }

  // A window or dialog the host's pages opened: an overlay over the page
  // with the window's title, a close button and its page in a frame.
  function showOtherWindow(message) {
    attachUi();
    let other = others.get(message.w);
    if (!other) {
      const box = document.createElement('div');
      box.className = 'window ' + message.kind;
      box.dataset.window = String(message.w);
      const offset = 24 * (others.size % 8);
      box.style.bottom = (16 + offset) + 'px';
      box.style.right = (16 + offset) + 'px';
      const bar = box.appendChild(document.createElement('div'));
      bar.className = 'title';
      bar.appendChild(document.createElement('span')).className = 'caption';
      const close = bar.appendChild(document.createElement('button'));
      close.className = 'close';
      close.title = 'Close';
      close.textContent = '\u00d7';
      const frame = box.appendChild(document.createElement('iframe'));
      part('.windows').appendChild(box);
      // An empty frame of this tab's own origin, in standards mode, made at once.
      const doc = frame.contentDocument;
      doc.open();
      doc.write('<!DOCTYPE html>');
      doc.close();
      other = { view: new View(message.w, doc), box };
      listen(other.view);
      close.addEventListener('click', () => send('close', other.view.hostName(0)));
      others.set(message.w, other);
      state.windows = others.size;
    }
    other.view.show(message.tree, message.base);
    other.box.querySelector('.caption').textContent = other.view.doc.title || (message.kind === 'dialog' ? 'Dialog' : 'Window');
    note(message.kind + ' ' + message.w + ' ' + message.reason + (other.view.doc.title ? ': ' + other.view.doc.title : ''));
  }

  function closeOtherWindow(windowId) {
    const other = others.get(windowId);
    if (!other) return;
    other.box.remove();
    others.delete(windowId);
    state.windows = others.size;
    note('window ' + windowId + ' closed');
  }

  // --- what the user does ----------------------------------------------

  function send(kind, id, text) {
    if (!socket || socket.readyState !== WebSocket.OPEN) return 0;
    const number = ++state.sent;
    socket.send(number + '\t' + kind + '\t' + id + (text === undefined ? '' : '\t' + text));
    state.sentAt = performance.now();
    return number;
  }

  const keyNames = {
    Enter: 'Enter', Escape: 'Escape', Tab: 'Tab', Backspace: 'Backspace', Delete: 'Delete',
    ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
    PageUp: 'PageUp', PageDown: 'PageDown', Home: 'Home', End: 'End', ' ': 'Space',
  };

  function fromUi(event) {
    return ui && event.composedPath().includes(ui);
  }

  // What the user does in a view's document goes to the host, naming the
  // view's nodes.
  function listen(view) {
    const doc = view.doc;
    doc.addEventListener('click', (event) => {
      if (fromUi(event)) return;
      const found = view.hostNode(event.target);
      if (!found) return;
      const element = found.node;
      const checkable = element.localName === 'input' && (element.type === 'checkbox' || element.type === 'radio');
      if (checkable || element.closest('a[href]') || element.type === 'submit') event.preventDefault();
      send('click', view.hostName(found.id));
    }, true);

    doc.addEventListener('submit', (event) => event.preventDefault(), true);

    doc.addEventListener('keydown', (event) => {
      if (event.ctrlKey && event.shiftKey && (event.key === 'L' || event.key === 'l')) {
        event.preventDefault();
        togglePanel();
        return;
      }
      if (fromUi(event) || dialog) return;
      const found = view.hostNode(event.target);
      if (!found) return;
      const name = keyNames[event.key] || (event.key.length === 1 ? event.key : null);
      if (name) send('key', view.hostName(found.id), name);
    }, true);

    doc.addEventListener('input', (event) => {
      if (fromUi(event)) return;
      const found = view.hostNode(event.target);
      if (!found || !isField(found.node) || found.node.localName === 'select') return;
      const element = found.node;
      if (element.type === 'checkbox' || element.type === 'radio') return;
      view.pending.set(element, send('input', view.hostName(found.id), element.value));
    }, true);

    doc.addEventListener('change', (event) => {
      if (fromUi(event)) return;
      const found = view.hostNode(event.target);
      if (!found) return;
      const element = found.node;
      if (element.localName === 'select') {
        const chosen = Array.from(element.options).filter((option) => option.selected)
          .map((option) => view.idOf.get(option)).filter((id) => id !== undefined);
        send('select', view.hostName(found.id), chosen.join(','));
        return;
      }
      if (element.type === 'checkbox' || element.type === 'radio') return;
      send('change', view.hostName(found.id));
    }, true);

    doc.addEventListener('focusin', (event) => {
      if (fromUi(event)) return;
      const found = view.hostNode(event.target);
      if (found) send('focus', view.hostName(found.id));
    }, true);

    doc.addEventListener('focusout', (event) => {
      if (fromUi(event) || event.relatedTarget) return;
      send('blur', view.hostName(0));
    }, true);
  }

  listen(main);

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
        'input{width:100%;box-sizing:border-box}.file{margin-top:8px}' +
        '.status{position:fixed;top:0;left:0;right:0;background:#b00;color:#fff;font:13px sans-serif;padding:4px 8px;display:none;z-index:2147483647}' +
        '.panel{position:fixed;top:0;right:0;bottom:0;width:340px;background:#f7f7f7;color:#000;border-left:1px solid #999;font:12px monospace;overflow:auto;display:none;z-index:2147483645;padding:6px}' +
        '.toast{position:fixed;bottom:8px;left:8px;max-width:70vw;background:#333;color:#fff;font:13px sans-serif;padding:6px 10px;border-radius:4px;display:none;z-index:2147483647;white-space:pre-wrap}' +
        '.panel h2{font:bold 13px sans-serif;margin:8px 0 4px}' +
        '.panel .events,.panel .channel,.panel .instances{white-space:pre-wrap}' +
        '.window{position:fixed;width:480px;height:360px;display:flex;flex-direction:column;background:#fff;border:1px solid #666;box-shadow:0 4px 18px rgba(0,0,0,.35);resize:both;overflow:hidden;z-index:2147483640}' +
        '.window .title{display:flex;align-items:center;background:#dde3ea;font:13px sans-serif;padding:3px 6px;cursor:default}' +
        '.window .caption{flex:1;overflow:hidden;white-space:nowrap;text-overflow:ellipsis}' +
        '.window iframe{flex:1;border:0;width:100%}' +
        '</style>' +
        '<div class="status" part="status"></div><div class="toast"></div><div class="windows"></div>' +
        '<div class="overlay" role="dialog"><div class="box"><div class="text"></div><input class="answer"><input class="file" type="file">' +
        '<div class="buttons"><button class="ok">OK</button><button class="cancel">Cancel</button></div></div></div>' +
        '<div class="panel"><h2>Live view</h2><div class="events"></div>' +
        '<h2>Page events</h2><div class="channel" data-channel="events"></div>' +
        '<h2>Errors</h2><div class="channel" data-channel="errors"></div>' +
        '<h2>Instance documents</h2><div class="instances">The page reports none.</div></div>';
      shadow.querySelector('.ok').addEventListener('click', () => answer(true));
      shadow.querySelector('.cancel').addEventListener('click', () => answer(false));
      shadow.querySelector('.answer').addEventListener('keydown', (event) => {
        if (event.key === 'Enter') answer(true);
        if (event.key === 'Escape') answer(false);
      });
      if (new URLSearchParams(location.search).get('panel') === '1') {
        shadow.querySelector('.panel').style.display = 'block';
        panelChanged(true);
      }
    }
    document.documentElement.appendChild(ui);
    renderLog();
    renderReports();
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
    const file = part('.file');
    file.style.display = message.kind === 'open-file' ? 'block' : 'none';
    part('.cancel').style.display = message.kind === 'alert' ? 'none' : 'inline-block';
    part('.overlay').style.display = 'flex';
    (message.kind === 'prompt' ? field : part('.ok')).focus();
  }

  function hideDialog() {
    if (ui) part('.overlay').style.display = 'none';
  }

  function answer(accepted) {
    if (!dialog) return;
    if (dialog.kind === 'open-file' && accepted) {
      sendFile(dialog);
      return;
    }
    const text = dialog.kind === 'prompt' && accepted ? 'ok\t' + part('.answer').value : accepted ? 'ok' : 'cancel';
    send('answer', dialog.id, text);
    dialog = null;
    hideDialog();
  }

  // The file chosen for the host's open-file dialog goes to the host, which
  // keeps a copy for the page; OK without a file does nothing.
  function sendFile(asked) {
    const chosen = part('.file').files[0];
    if (!chosen) return;
    const address = '/.live/upload?dialog=' + asked.id + '&name=' + encodeURIComponent(chosen.name);
    dialog = null;
    hideDialog();
    fetch(address, { method: 'POST', body: chosen, credentials: 'same-origin' }).then((response) => {
      if (response.ok) return;
      return response.text().then((why) => {
        showToast('The file was not taken: ' + why.trim());
        send('answer', asked.id, 'cancel');
      });
    }, () => send('answer', asked.id, 'cancel'));
  }

  function togglePanel() {
    attachUi();
    const panel = part('.panel');
    panel.style.display = panel.style.display === 'block' ? 'none' : 'block';
    panelChanged(panel.style.display === 'block');
  }

  // The host sends the instance documents only while the panel shows them.
  let panelOpen = false;
  function panelChanged(open) {
    panelOpen = open;
    send('panel', '0', open ? 'open' : 'closed');
  }

  // What the pages report on their channels, by channel: the last lines of
  // each window's "events" and "errors", and each window's instance documents.
  const reports = { events: [], errors: [], instance: new Map() };
  function showReport(message) {
    const prefix = message.w ? '[window ' + message.w + '] ' : '';
    if (message.channel === 'instance') {
      reports.instance.set(message.w, message.text);
    } else if (reports[message.channel]) {
      const lines = reports[message.channel];
      for (const line of message.lines) lines.push(prefix + line);
      if (lines.length > 500) lines.splice(0, lines.length - 500);
    }
    renderReports();
  }

  function renderReports() {
    if (!ui) return;
    for (const channel of ['events', 'errors']) {
      const element = part('.channel[data-channel="' + channel + '"]');
      element.textContent = reports[channel].length ? reports[channel].join('\n') : 'none';
    }
    const texts = Array.from(reports.instance.entries()).filter(([, text]) => text)
      .map(([windowId, text]) => (windowId ? '[window ' + windowId + ']\n' : '') + text);
    part('.instances').textContent = texts.length ? texts.join('\n') : 'The page reports none.';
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
    socket.onopen = () => {
      showStatus('');
      if (panelOpen) send('panel', '0', 'open');
    };
    socket.onmessage = (event) => { state.receivedAt = performance.now(); receive(JSON.parse(event.data)); };
    socket.onclose = () => {
      showStatus('The connection to vqforms is lost; trying again…');
      setTimeout(connect, 500);
    };
  }

  connect();
})();
