"""The web page in headless Chromium: a static server for the site folder that logs every request,
a browser with its own profile and download folder, the page's states and answers as the page's
DOM holds them, and the native checker's answers to compare them with. Shared by page_test.py and
scripts/web_bench.py."""

import base64
import http.server
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
from pathlib import Path

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

CHROMIUM = os.environ.get('VELMORA_CHROMIUM', '/usr/bin/chromium')
CHROMEDRIVER = os.environ.get('VELMORA_CHROMEDRIVER', '/usr/bin/chromedriver')
CHROMIUM_FLAGS = ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
                  '--disable-background-networking', '--no-first-run']
SAVED_NAME = '报名照片.jpg'


class SiteServer:
    """The site folder over http://127.0.0.1:PORT/ on a free port, in a thread of this process.

    hide: paths answered 404 (a file the site lacks); replace: path -> bytes served instead;
    hold: paths answered only once release() is called (a slow network, deterministically).
    Every request lands in requests as (seconds since start, method, path, status)."""

    TYPES = {'.wasm': 'application/wasm', '.js': 'text/javascript', '.mjs': 'text/javascript',
             '.webmanifest': 'application/manifest+json', '.ini': 'text/plain; charset=utf-8',
             '.xml': 'application/xml', '.html': 'text/html; charset=utf-8', '.css': 'text/css',
             '.json': 'application/json', '.svg': 'image/svg+xml', '.png': 'image/png', '.jpg': 'image/jpeg'}

    def __init__(self, folder, hide=(), replace=None, hold=()):
        self.folder = str(folder)
        self.requests = []
        self._lock = threading.Lock()
        self._hidden = set(hide)
        self._replaced = dict(replace or {})
        self._held = {path: threading.Event() for path in hold}
        self._server = None
        self._thread = None
        self._start = time.monotonic()

    @property
    def port(self):
        return self._server.server_address[1]

    @property
    def url(self):
        return f'http://127.0.0.1:{self.port}/'

    def request_count(self):
        with self._lock:
            return len(self.requests)

    def requests_since(self, count):
        with self._lock:
            return list(self.requests[count:])

    def release(self):
        for event in self._held.values():
            event.set()

    def start(self):
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **SiteServer.TYPES}

            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=server.folder, **kwargs)

            def _site_path(self):
                return self.path.split('?', 1)[0].split('#', 1)[0]

            def send_head(self):
                path = self._site_path()
                if path in server._held:
                    server._held[path].wait(120)
                if path in server._hidden:
                    self.send_error(404)
                    return None
                if path in server._replaced:
                    body = server._replaced[path]
                    self.send_response(200)
                    self.send_header('Content-Type', self.guess_type(path))
                    self.send_header('Content-Length', str(len(body)))
                    self.end_headers()
                    return _BytesFile(body)
                return super().send_head()

            def log_request(self, code='-', size='-'):
                with server._lock:
                    server.requests.append((time.monotonic() - server._start, self.command,
                                            self.path, int(code)))

            def log_message(self, format, *args):  # noqa: A002 - the base class's name
                pass

        self._server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        self._server.daemon_threads = True
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()
        return self

    def stop(self):
        if self._server:
            self.release()
            self._server.shutdown()
            self._server.server_close()
            self._thread.join()
            self._server = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


class _BytesFile:
    """What send_head returns for a replaced path: copyfile() reads it, do_GET closes it."""

    def __init__(self, data):
        self._data = data
        self._read = False

    def read(self, size=-1):
        if self._read:
            return b''
        self._read = True
        return self._data

    def close(self):
        pass


# Installed before any script of the page runs: every value the state attribute takes, in order
# and when (milliseconds since the navigation began), so that a check finishing between two polls
# is still seen.
STATE_RECORDER = r"""
(() => {
    const seen = { states: [], times: [], finished: 0 };
    window.__velmoraStates = seen;
    new MutationObserver((records) => {
        const time = performance.now();
        for (const record of records) {
            if (record.target !== document.documentElement) continue;
            const now = record.target.getAttribute('data-state');
            seen.states.push(now);
            seen.times.push(time);
            if (record.oldValue === 'checking' && now !== 'checking') ++seen.finished;
        }
    }).observe(document, { subtree: true, attributes: true, attributeOldValue: true,
                           attributeFilter: ['data-state'] });
})();
"""

# What the page shows, read from the DOM (textContent: #record sits in a closed <details>).
READ_ANSWER = r"""
const reason = document.getElementById('reason');
const picture = document.getElementById('picture');
const fix = document.getElementById('fix-button');
const save = document.getElementById('save-button');
return {
    state: document.documentElement.dataset.state,
    record: document.getElementById('record').textContent,
    reason: reason.textContent.trim(),
    tone: reason.dataset.tone,
    role: reason.getAttribute('role'),
    fixHidden: fix.hidden,
    saveDisabled: save.disabled,
    picture: { complete: picture.complete, width: picture.naturalWidth, height: picture.naturalHeight,
               src: picture.currentSrc || picture.src },
};
"""

# A fingerprint of an image's decoded pixels (FNV-1a over RGBA), to tell which picture is shown.
PIXEL_PRINT = r"""
const print = (image) => {
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let hash = 0x811c9dc5;
    for (let i = 0; i < data.length; ++i) hash = Math.imul(hash ^ data[i], 16777619) >>> 0;
    return `${canvas.width}x${canvas.height}:${hash}`;
};
"""

PRINT_SHOWN = PIXEL_PRINT + r"""
const picture = document.getElementById('picture');
if (!picture.complete || picture.naturalWidth === 0) return null;
return print(picture);
"""

# The same fingerprint of JPEG bytes handed over as base64, decoded by this browser from a blob:
# URL (no request; a page's content policy may refuse data: pictures, not blob: ones it shows).
PRINT_BYTES = PIXEL_PRINT + r"""
const [base64, done] = arguments;
const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
const url = URL.createObjectURL(new Blob([bytes], { type: 'image/jpeg' }));
const image = new Image();
image.onload = () => { done(print(image)); URL.revokeObjectURL(url); };
image.onerror = () => { done(null); URL.revokeObjectURL(url); };
image.src = url;
"""

# A file dropped where a person would drop it: on whatever lies at the middle of the window.
DROP_FILE = r"""
const [base64, name] = arguments;
const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
const transfer = new DataTransfer();
transfer.items.add(new File([bytes], name, { type: 'image/jpeg' }));
const x = Math.floor(window.innerWidth / 2), y = Math.floor(window.innerHeight / 2);
const target = document.elementFromPoint(x, y) || document.body;
for (const type of ['dragenter', 'dragover', 'drop'])
    target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, composed: true,
                                               clientX: x, clientY: y, dataTransfer: transfer }));
"""


class PageError(AssertionError):
    pass


class Browser:
    """Headless Chromium with a profile and a download folder of its own, deleted on close."""

    def __init__(self, performance_log=False, page_load_strategy='normal'):
        self.home = Path(tempfile.mkdtemp(prefix='velmora-browser-'))
        self.downloads = self.home / 'downloads'
        self.downloads.mkdir()
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in CHROMIUM_FLAGS:
            options.add_argument(flag)
        options.add_argument(f'--user-data-dir={self.home / "profile"}')
        options.add_experimental_option('prefs', {'download.default_directory': str(self.downloads),
                                                  'download.prompt_for_download': False})
        options.page_load_strategy = page_load_strategy
        if performance_log:
            options.set_capability('goog:loggingPrefs', {'performance': 'ALL'})
        self.driver = webdriver.Chrome(service=Service(executable_path=CHROMEDRIVER), options=options)
        self.driver.set_script_timeout(60)
        self.driver.execute_cdp_cmd('Browser.setDownloadBehavior',
                                    {'behavior': 'allow', 'downloadPath': str(self.downloads)})
        self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': STATE_RECORDER})

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.home, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Page:
    """The page in a browser: opening it, choosing, dropping, fixing and saving photos, reading
    what it shows."""

    def __init__(self, browser, url):
        self.browser = browser
        self.driver = browser.driver
        self.url = url

    def open(self, wait_for=('ready',), timeout=60):
        self.driver.get(self.url)
        if wait_for:
            self.wait_state(wait_for, timeout)

    def reload(self, wait_for=('ready',), timeout=60):
        self.driver.refresh()
        if wait_for:
            self.wait_state(wait_for, timeout)

    def state(self):
        return self.driver.execute_script('return document.documentElement.dataset.state')

    def wait_state(self, states, timeout=60):
        deadline = time.monotonic() + timeout
        while True:
            state = self.state()
            if state in states:
                return state
            if time.monotonic() > deadline:
                try:
                    why = f'#reason: {self.read()["reason"]!r}'
                except WebDriverException:  # not the page at all: the browser's error page, say
                    why = f'not the page: "{self.driver.title}" at {self.driver.current_url}'
                raise PageError(f'state "{state}" after {timeout} s, waiting for {"/".join(states)} ({why})')
            time.sleep(0.02)

    def _finished(self):
        return self.driver.execute_script('return window.__velmoraStates ? window.__velmoraStates.finished : -1')

    def _until_finished(self, before, action, timeout):
        """Waits until the page has left "checking" once more than before and settled."""
        deadline = time.monotonic() + timeout
        while True:
            finished = self._finished()
            state = self.state()
            if finished > before and state in ('done', 'broken'):
                return self.read()
            if time.monotonic() > deadline:
                states = self.driver.execute_script('return window.__velmoraStates.states.slice(-6)')
                raise PageError(f'{action}: no answer after {timeout} s (state "{state}", last states {states})')
            time.sleep(0.02)

    def state_times(self):
        """Each state the page took since it was opened, with the time it took it (ms since the
        navigation began)."""
        seen = self.driver.execute_script('return window.__velmoraStates')
        return list(zip(seen['states'], seen['times']))

    def choose(self, path, timeout=60, between=None):
        """Chooses a photo through #photo-input and waits for its answer (between: called once
        the photo is chosen, before waiting)."""
        before = self._finished()
        self.driver.find_element(By.ID, 'photo-input').send_keys(str(path))
        if between:
            between()
        return self._until_finished(before, f'choosing {Path(path).name}', timeout)

    def drop(self, path, timeout=60):
        """Drops a photo on the page, as dragged from a file manager, and waits for its answer."""
        before = self._finished()
        data = base64.b64encode(Path(path).read_bytes()).decode('ascii')
        self.driver.execute_script(DROP_FILE, data, Path(path).name)
        return self._until_finished(before, f'dropping {Path(path).name}', timeout)

    def fix(self, timeout=60):
        before = self._finished()
        self.driver.find_element(By.ID, 'fix-button').click()
        return self._until_finished(before, 'fixing', timeout)

    def read(self):
        answer = self.driver.execute_script(READ_ANSWER)
        # The line, without the newline that ends a printed one, should the page keep it.
        if answer['record'].endswith('\n'):
            answer['record'] = answer['record'][:-1]
        return answer

    def shown_print(self, timeout=10):
        """The fingerprint of the picture #picture shows, once it has loaded."""
        deadline = time.monotonic() + timeout
        while True:
            shown = self.driver.execute_script(PRINT_SHOWN)
            if shown is not None or time.monotonic() > deadline:
                return shown
            time.sleep(0.05)

    def bytes_print(self, data):
        return self.driver.execute_async_script(PRINT_BYTES, base64.b64encode(data).decode('ascii'))

    def save(self, timeout=60):
        """Clicks #save-button and returns the name and bytes of what was downloaded (the file
        is then removed, so that the next download gets the same name)."""
        folder = self.browser.downloads
        for leftover in folder.iterdir():
            leftover.unlink()
        self.driver.find_element(By.ID, 'save-button').click()
        deadline = time.monotonic() + timeout
        while True:
            files = [f for f in folder.iterdir() if not f.name.endswith('.crdownload')]
            partial = [f for f in folder.iterdir() if f.name.endswith('.crdownload')]
            if files and not partial:
                break
            if time.monotonic() > deadline:
                raise PageError(f'nothing downloaded {timeout} s after clicking #save-button')
            time.sleep(0.05)
        if len(files) != 1:
            raise PageError(f'one click downloaded {sorted(f.name for f in files)}')
        name, data = files[0].name, files[0].read_bytes()
        files[0].unlink()
        return name, data

    def wait_service_worker(self, timeout=30):
        """Waits until a service worker is active for the page, so that it has kept the site's
        files; returns its state ("activated"), or what stood in the way."""
        self.driver.set_script_timeout(timeout + 10)
        return self.driver.execute_async_script("""
            const [seconds, done] = arguments;
            if (!('serviceWorker' in navigator)) { done('no service worker support'); return; }
            setTimeout(() => done(`no active service worker after ${seconds} s`), seconds * 1000);
            navigator.serviceWorker.ready.then((r) => done(r.active ? r.active.state : 'none'),
                                               (e) => done(String(e)));
        """, timeout)

    def network_requests(self):
        """The requests to the network (http or web sockets: not data:, blob: or the browser's
        own chrome: pages) the page began since the last call, from Chromium's performance log."""
        urls = []
        for entry in self.driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message.get('method') == 'Network.requestWillBeSent':
                url = message['params']['request']['url']
                if url.startswith(('http:', 'https:', 'ws:', 'wss:')):
                    urls.append(url)
        return urls


class Native:
    """The native batch checker's answers for photos, run from each photo's folder with bare names,
    so that its "file" is the name the browser gives."""

    def __init__(self, checker, work):
        self.checker = str(Path(checker).resolve())
        self.work = Path(work)
        self.lines = {}        # photo -> its JSON line
        self.fix_lines = {}    # photo -> its JSON line with --fix-dir
        self.saved = {}        # photo -> the bytes --save-dir writes (accepted photos)
        self.fixed_saved = {}  # photo -> the bytes --save-dir writes for its fixed copy (accepted copies)
        self._runs = 0

    def _run(self, folder, names, *options):
        result = subprocess.run([self.checker, '--json', '--quiet', '--jobs', '1', *options, '--', *names],
                                cwd=folder, capture_output=True)
        if result.returncode not in (0, 1):
            raise RuntimeError(f'{self.checker} in {folder}: exit status {result.returncode}: '
                               f'{result.stderr.decode("utf-8", "replace")}')
        lines = result.stdout.decode('utf-8').splitlines()
        if len(lines) != len(names):
            raise RuntimeError(f'{self.checker} in {folder}: {len(names)} photos, {len(lines)} lines')
        return lines

    def _folder(self, purpose):
        self._runs += 1
        folder = self.work / f'{self._runs}-{purpose}'
        folder.mkdir(parents=True)
        return folder

    def add(self, photos):
        """Runs the checker over photos (paths; names unique within each folder)."""
        by_folder = {}
        for photo in photos:
            by_folder.setdefault(Path(photo).parent, []).append(Path(photo))
        for folder, paths in by_folder.items():
            names = [p.name for p in paths]
            saves, fixes = self._folder('saved'), self._folder('fixed')
            # Three runs: --save-dir adds "saved" to each line, --fix-dir the "fix" object.
            plain = self._run(folder, names)
            self._run(folder, names, '--save-dir', str(saves))
            fixed = self._run(folder, names, '--fix-dir', str(fixes))
            for path, line, fix_line in zip(paths, plain, fixed):
                self.lines[path] = line
                self.fix_lines[path] = fix_line
                if (saves / path.name).exists():
                    self.saved[path] = (saves / path.name).read_bytes()
            copies = sorted(p.name for p in fixes.iterdir())
            if copies:
                fixed_saves = self._folder('fixed-saved')
                self._run(fixes, copies, '--save-dir', str(fixed_saves))
                for path in paths:
                    if (fixed_saves / path.name).exists():
                        self.fixed_saved[path] = (fixed_saves / path.name).read_bytes()

    def outcome(self, photo):
        return json.loads(self.lines[photo])

    def fix_outcome(self, photo):
        return json.loads(self.fix_lines[photo]).get('fix')

    def fix_offered(self, photo):
        fix = self.fix_outcome(photo)
        return fix is not None and fix.get('reason') != 'notOffered'


# "file": "…", inside the fix object: the folder the copy went to is the native run's own.
_FILE_FIELD = re.compile(r'"file": "(?:[^"\\]|\\.)*"(?:, )?')


def without_fix_files(line):
    """The line with the "file" fields inside its "fix" object taken out."""
    at = line.find('"fix": {')
    if at < 0:
        return line
    return line[:at] + _FILE_FIELD.sub('', line[at:])


def expected_tone(outcome):
    """The tone the desktop window gives an answer: failure for a rejection, warning for an
    accepted photo with advisories or stretched when normalised, success otherwise."""
    if not outcome.get('accepted'):
        return 'failure'
    stretched = any(r.get('finding') == 'stretchedOnSave' for r in outcome.get('reasons', []))
    return 'warning' if stretched or outcome.get('advisories') else 'success'
