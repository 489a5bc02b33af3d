// The page: hands the chosen photo to the worker that checks it, and shows the answer as the
// desktop window does: the tip picture or the accepted photo, the reason line, 自动调整 where it
// is offered, and Save once a photo is accepted. Nothing leaves the device.
'use strict';

const HINT = '打开或拖入一张照片即开始审核，结果和原因显示在这里';
const SAVE_NAME = '报名照片.jpg';
const TIPS = [1, 3, 4, 6, 7, 8];

const root = document.documentElement;
const input = document.getElementById('photo-input');
const openButton = document.getElementById('open-button');
const fixButton = document.getElementById('fix-button');
const saveButton = document.getElementById('save-button');
const reason = document.getElementById('reason');
const picture = document.getElementById('picture');
const pictureHint = document.getElementById('picture-hint');
const record = document.getElementById('record');
const dropZone = document.getElementById('drop-zone');

let worker = null;
let ready = false;
let busy = false;
let waiting = null;      // a photo chosen before the checker was ready
let savedUrl = null;     // the photo Save downloads, as an object URL
let focusAfterFix = false; // 自动调整 had the focus; it goes to the next step once answered
const tipUrls = new Map(); // the tip pictures, fetched with the page so that no request follows

function setState(state) {
    root.dataset.state = state;
    busy = state === 'checking';
    // Nothing is queued while a photo is checked: a photo chosen meanwhile would be answered late.
    openButton.disabled = busy || state === 'broken';
    fixButton.disabled = busy;
    root.setAttribute('aria-busy', String(busy));
}

function tell(tone, text) {
    reason.dataset.tone = tone;
    reason.textContent = text;
}

function showPicture(url, description) {
    if (url) {
        picture.src = url;
        picture.alt = description;
        picture.hidden = false;
        pictureHint.hidden = true;
    } else {
        picture.removeAttribute('src');
        picture.hidden = true;
        pictureHint.hidden = false;
    }
}

function dropSaved() {
    if (savedUrl)
        URL.revokeObjectURL(savedUrl);
    savedUrl = null;
    saveButton.disabled = true;
}

async function fetchTips() {
    await Promise.all(TIPS.map(async (tip) => {
        const response = await fetch(`tips/state${tip}.jpg`);
        if (response.ok)
            tipUrls.set(tip, URL.createObjectURL(await response.blob()));
    }));
}

function startWorker() {
    ready = false;
    worker = new Worker('worker.js');
    worker.onmessage = (event) => answer(event.data);
    // The module itself broke down (out of memory, say): a fresh one takes over.
    worker.onerror = (event) => {
        event.preventDefault();
        failed({ of: busy ? 'check' : 'open', error: event.message || '审核程序意外停止' });
    };
    worker.postMessage({ type: 'open' });
}

function restartWorker() {
    worker.terminate();
    startWorker();
}

function answer(message) {
    switch (message.type) {
    // The tip pictures come with the module; the first answer may need one.
    case 'opened': return tipsFetched.then(() => opened(message));
    case 'checked':
    case 'fixed': return checked(message);
    case 'failed': return failed(message);
    }
}

function opened(message) {
    if (!message.ok) {
        setState('broken');
        tell('failure', message.answer ? message.answer.text : message.error);
        return;
    }
    const list = document.getElementById('requirements');
    list.replaceChildren(...message.card.lines.map((line) => {
        const item = document.createElement('li');
        item.textContent = line;
        return item;
    }));
    document.getElementById('sample').style.backgroundColor = message.card.backdrop;
    ready = true;
    if (waiting) {
        const file = waiting;
        waiting = null;
        check(file);
        return;
    }
    if (root.dataset.state === 'loading') {
        setState('ready');
        tell('hint', HINT);
    }
}

function checked(message) {
    dropSaved();
    fixButton.hidden = true;
    record.textContent = message.line;
    if (!message.line || !message.answer) {
        setState('done');
        const prefix = message.type === 'fixed' ? '自动调整失败：' : '照片检查失败：';
        tell('failure', prefix + (message.error || '未知错误'));
        showPicture(null);
        refocus();
        return;
    }
    const outcome = JSON.parse(message.line);
    if (message.saved) {
        savedUrl = URL.createObjectURL(new Blob([message.saved], { type: 'image/jpeg' }));
        saveButton.disabled = false;
        showPicture(savedUrl, '审核通过的照片');
    } else if (message.answer.accepted) {
        // Accepted, yet it could not be encoded for saving: say so rather than offer nothing.
        message.answer.text += `\n照片保存失败：${message.error}`;
    }
    if (!message.answer.accepted) {
        const fix = outcome.fix;
        const tip = fix && fix.outcome ? fix.outcome.tip : outcome.tip;
        showPicture(tipUrls.get(tip), '审核未通过的提示图');
    }
    fixButton.hidden = !message.answer.fixOffered;
    setState('done');
    tell(message.answer.tone, message.answer.text);
    refocus();
}

// The fix button is gone once it has answered: the keyboard goes on to Save, or back to Open.
function refocus() {
    if (!focusAfterFix)
        return;
    focusAfterFix = false;
    (saveButton.disabled ? openButton : saveButton).focus();
}

function failed(message) {
    dropSaved();
    fixButton.hidden = true;
    record.textContent = '';
    showPicture(null);
    if (message.of === 'open' && !ready) {
        setState('broken');
        tell('failure', `审核程序无法载入：${message.error}`);
        return;
    }
    setState('done');
    tell('failure', `${message.of === 'fix' ? '自动调整失败' : '照片检查失败'}：${message.error}`);
    refocus();
    restartWorker();
}

function check(file) {
    if (!file || busy)
        return;
    dropSaved();
    fixButton.hidden = true;
    if (!ready) {
        waiting = file;
        tell('hint', '正在载入审核程序，载入后立即审核这张照片…');
        return;
    }
    setState('checking');
    tell('hint', '正在审核…');
    worker.postMessage({ type: 'check', file });
}

openButton.addEventListener('click', () => input.click());
input.addEventListener('change', () => {
    check(input.files[0]);
    // The same photo chosen again is checked again.
    input.value = '';
});

fixButton.addEventListener('click', () => {
    if (busy || fixButton.hidden)
        return;
    focusAfterFix = document.activeElement === fixButton;
    dropSaved();
    setState('checking');
    tell('hint', '正在自动调整…');
    worker.postMessage({ type: 'fix' });
});

saveButton.addEventListener('click', () => {
    if (!savedUrl)
        return;
    const link = document.createElement('a');
    link.href = savedUrl;
    link.download = SAVE_NAME;
    document.body.append(link);
    link.click();
    link.remove();
});

// A photo dropped anywhere on the page is checked; the browser must not open it instead.
for (const name of ['dragenter', 'dragover'])
    window.addEventListener(name, (event) => {
        event.preventDefault();
        dropZone.classList.add('dragging');
    });
window.addEventListener('dragleave', (event) => {
    if (!event.relatedTarget)
        dropZone.classList.remove('dragging');
});
window.addEventListener('drop', (event) => {
    event.preventDefault();
    dropZone.classList.remove('dragging');
    const files = event.dataTransfer && event.dataTransfer.files;
    if (files && files.length > 0)
        check(files[0]);
});

if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready).then(() => {
        root.dataset.offline = 'ready';
        document.getElementById('offline-note').hidden = false;
    }).catch(() => {
        // Served where service workers are not allowed (plain http on another host): the page
        // still works while it is open.
    });
}

setState('loading');
const tipsFetched = fetchTips().catch(() => {});
startWorker();
