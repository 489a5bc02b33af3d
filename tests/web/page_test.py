#!/usr/bin/env python3
"""The web page in headless Chromium against the native batch checker: every committed fixture
chosen through the page gives the same JSON line as `velmora-check --json`, saves the same bytes
as `--save-dir`, and fixes (自动调整) as `--fix-dir` does; awkward files (Chinese names, a PNG, a
damaged JPEG, 100 MB, a decompression bomb) get an answer and leave the page working; a photo
chosen while the module loads is checked; program files the page cannot use break it with the
desktop window's words; after loading, the page makes no request and works offline.

    page_test.py SITE-FOLDER NATIVE-VELMORA-CHECK [unittest options]

Exit status 77 (CTest's skip) when the native checker is not built."""

import os
import struct
import sys
import tempfile
import time
import unittest
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parent.parent
sys.path.insert(0, str(HERE))

import page_harness as harness  # noqa: E402 - found beside this file

FIXTURE_FOLDERS = [SOURCE / 'tests/fixtures', SOURCE / 'tests/fixtures/calibration']
ACCEPTED = SOURCE / 'tests/fixtures/id_white.jpg'
BIG_FILE_BYTES = 100 * 1024 * 1024
CHECK_TIMEOUT = 60
BIG_TIMEOUT = 240

site = None
NATIVE_CHECK = None
native = None
work = None
fixtures = []
awkward = {}
fixable = None  # a fixture whose fixed copy is accepted


def jpeg_with_size(data, width, height):
    """The JPEG with its frame header declaring another size: nothing else changes, so the file
    stays small while decoding it as declared would take gigabytes."""
    out = bytearray(data)
    at = 2
    while out[at] == 0xFF:
        marker = out[at + 1]
        length = struct.unpack('>H', out[at + 2:at + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            struct.pack_into('>HH', out, at + 5, height, width)
            return bytes(out)
        at += 2 + length
    raise ValueError('no frame header')


def png(width, height):
    """A plain white RGB PNG."""
    rows = b''.join(b'\0' + b'\xff\xff\xff' * width for _ in range(height))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def make_awkward_files(folder):
    """Files a person may well choose, by what each shows. Returns name -> path."""
    good = ACCEPTED.read_bytes()
    files = {
        '证件照 张三.jpg': good,                           # Chinese and a space: the "file" field
        '背景（二）李四.jpg': fixable.read_bytes(),         # a rejected photo the fix can frame
        '白底.png': png(295, 413),                           # not a JPEG
        'empty.jpg': b'',                                    # nothing at all
        'cut.jpg': good[:len(good) // 2],                    # copying broke off halfway
        'bomb.jpg': jpeg_with_size(good, 60000, 60000),      # 3.6 gigapixels declared in 29 KB
    }
    paths = {}
    for name, data in files.items():
        (folder / name).write_bytes(data)
        paths[name] = folder / name
    # 100 MB: a real photo with zeros after it (tip 3, and the fix re-encodes it).
    with open(folder / 'big.jpg', 'wb') as out:
        out.write(good)
        out.truncate(BIG_FILE_BYTES)
    paths['big.jpg'] = folder / 'big.jpg'
    return paths


def setUpModule():
    global native, work, fixtures, awkward, fixable
    work = tempfile.TemporaryDirectory(prefix='velmora-page-test-')
    folder = Path(work.name)
    native = harness.Native(NATIVE_CHECK, folder / 'native')
    for fixture_folder in FIXTURE_FOLDERS:
        fixtures += sorted(fixture_folder.glob('*.jpg'))
    native.add(fixtures)
    fixable = next((f for f in fixtures if f in native.fixed_saved), None)
    if fixable is None:
        raise RuntimeError('no fixture whose fixed copy the native checker accepts')
    awkward_folder = folder / 'awkward'
    awkward_folder.mkdir()
    awkward = make_awkward_files(awkward_folder)
    native.add(awkward.values())


def tearDownModule():
    if work:
        work.cleanup()


class PageCase(unittest.TestCase):
    """What every session shares: the page's answers held against the native checker's."""

    server = None
    browser = None
    page = None
    tip_prints = None

    @classmethod
    def open_session(cls, performance_log=False, **server_options):
        cls.server = harness.SiteServer(site, **server_options).start()
        cls.browser = harness.Browser(performance_log=performance_log)
        cls.page = harness.Page(cls.browser, cls.server.url)

    @classmethod
    def close_session(cls):
        if cls.browser:
            cls.browser.close()
        if cls.server:
            cls.server.stop()
        cls.browser = cls.server = cls.page = None

    def tip_print(self, tip):
        """The pixels of the tip picture for a rejection, decoded by this browser; None when the
        site has no picture for it."""
        cls = type(self)
        if cls.tip_prints is None:
            cls.tip_prints = {}
        if tip not in cls.tip_prints:
            picture = Path(site) / 'tips' / f'state{tip}.jpg'
            cls.tip_prints[tip] = self.page.bytes_print(picture.read_bytes()) if picture.exists() else None
            if picture.exists() and cls.tip_prints[tip] is None:
                raise AssertionError(f'{picture}: this browser cannot decode it to compare with #picture')
        return cls.tip_prints[tip]

    def assert_shows(self, answer, outcome, what):
        """The page's answer is the outcome's, apart from the record line (compared by the caller)."""
        self.assertEqual(answer['state'], 'done', what)
        self.assertTrue(answer['reason'], f'{what}: #reason is empty')
        self.assertEqual(answer['role'], 'status', f'{what}: #reason role')
        self.assertEqual(answer['tone'], harness.expected_tone(outcome), f'{what}: #reason data-tone')
        self.assertEqual(answer['saveDisabled'], not outcome['accepted'], f'{what}: #save-button disabled')
        shown = self.page.shown_print()
        if outcome['accepted']:
            size = outcome['normalised']
            self.assertEqual(shown and shown.split(':')[0], f'{size["width"]}x{size["height"]}',
                             f'{what}: #picture is not the normalised photo')
        elif outcome.get('tip') is not None and self.tip_print(outcome['tip']):
            self.assertEqual(shown, self.tip_print(outcome['tip']), f'{what}: #picture is not tip {outcome["tip"]}\'s picture')

    def assert_same_line(self, got, want, what):
        """Byte for byte, and where not, the first difference with some context."""
        if got == want:
            return
        at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
        start = max(0, at - 80)
        self.fail(f'{what}: differs from velmora-check\'s at character {at}\n'
                  f'  velmora-check: …{want[start:at + 120]}\n  page:          …{got[start:at + 120]}')

    def assert_saves(self, expected, what):
        name, data = self.page.save()
        self.assertEqual(name, harness.SAVED_NAME, f'{what}: the downloaded file\'s name')
        self.assertEqual(len(data), len(expected), f'{what}: the saved photo\'s length')
        self.assertTrue(data == expected, f'{what}: the saved photo differs from velmora-check --save-dir\'s')

    def check_photo(self, photo, how='choose', timeout=CHECK_TIMEOUT):
        """Chooses (or drops) a photo and holds everything the page then shows and does against the
        native checker: the line, the answer, the saved photo; then, when the desktop would offer
        自动调整, the fix: its line, its answer and its saved photo."""
        name = photo.name
        answer = self.page.choose(photo, timeout) if how == 'choose' else self.page.drop(photo, timeout)
        self.assert_same_line(answer['record'], native.lines[photo], f'{name}: #record')
        outcome = native.outcome(photo)
        self.assert_shows(answer, outcome, name)
        offered = native.fix_offered(photo)
        self.assertEqual(answer['fixHidden'], not offered, f'{name}: #fix-button hidden')
        if outcome['accepted']:
            self.assert_saves(native.saved[photo], name)
        if not offered:
            return
        what = f'{name} after 自动调整'
        answer = self.page.fix(timeout)
        fix = native.fix_outcome(photo)
        self.assertTrue(answer['fixHidden'], f'{what}: #fix-button still offered')
        if fix['made']:
            self.assert_shows(answer, fix['outcome'], what)
            if fix['outcome']['accepted']:
                self.assert_saves(native.fixed_saved[photo], what)
        else:
            self.assertEqual(answer['tone'], 'failure', f'{what}: #reason data-tone')
            self.assertTrue(answer['reason'], f'{what}: #reason is empty')
            self.assertTrue(answer['saveDisabled'], f'{what}: #save-button enabled')
        # The line last: the copy's answer and saved photo above stand on their own.
        self.assert_same_line(harness.without_fix_files(answer['record']), harness.without_fix_files(native.fix_lines[photo]),
                              f'{what}: #record (the "file" fields inside "fix" left out)')

    def recover(self):
        """After a step that got no answer: a fresh page, so that the next photos are still tried."""
        self.page.open(timeout=CHECK_TIMEOUT)


class OneSession(PageCase):
    """The fixtures and the awkward files, one page in one browser."""

    @classmethod
    def setUpClass(cls):
        cls.open_session()
        cls.page.open()

    @classmethod
    def tearDownClass(cls):
        cls.close_session()

    def run_photos(self, steps):
        for label, photo, how, timeout in steps:
            with self.subTest(label):
                try:
                    self.check_photo(photo, how, timeout)
                except harness.PageError as error:
                    self.recover()
                    self.fail(str(error))

    def test_fixtures(self):
        self.run_photos([(str(f.relative_to(SOURCE)), f, 'choose', CHECK_TIMEOUT) for f in fixtures])

    def test_awkward_files(self):
        # Each awkward file, then a good photo: the page must still check after it.
        table = [
            ('Chinese name with a space', '证件照 张三.jpg', 'choose', CHECK_TIMEOUT),
            ('Chinese name, rejected and fixed', '背景（二）李四.jpg', 'choose', CHECK_TIMEOUT),
            ('dropped on the page', '证件照 张三.jpg', 'drop', CHECK_TIMEOUT),
            ('a PNG', '白底.png', 'choose', CHECK_TIMEOUT),
            ('an empty file', 'empty.jpg', 'choose', CHECK_TIMEOUT),
            ('a JPEG cut off halfway', 'cut.jpg', 'choose', CHECK_TIMEOUT),
            ('a decompression bomb (60000 x 60000 declared)', 'bomb.jpg', 'choose', CHECK_TIMEOUT),
            ('100 MB, and its fix', 'big.jpg', 'choose', BIG_TIMEOUT),
        ]
        steps = []
        for label, name, how, timeout in table:
            steps.append((f'{label}: {name}', awkward[name], how, timeout))
            steps.append((f'a good photo after {label}', ACCEPTED, 'choose', CHECK_TIMEOUT))
        self.run_photos(steps)

    def test_same_photo_again_after_fix(self):
        # Choosing the file that was just fixed must check it again, not keep the copy's answer.
        self.page.choose(fixable)
        self.page.fix()
        answer = self.page.choose(fixable)
        self.assert_same_line(answer['record'], native.lines[fixable], '#record after choosing the photo again')
        self.assertFalse(answer['fixHidden'], '#fix-button not offered again')
        self.assertTrue(answer['saveDisabled'], '#save-button still enabled for the rejected photo')


class WhileLoading(PageCase):
    def setUp(self):
        # The module's wasm is held back until released: the page is certainly still loading.
        self.server = harness.SiteServer(site, hold=['/velmora_web.wasm']).start()
        self.browser = harness.Browser(page_load_strategy='eager')
        self.page = harness.Page(self.browser, self.server.url)

    def tearDown(self):
        self.browser.close()
        self.server.stop()

    def test_photo_chosen_while_loading(self):
        self.page.open(wait_for=None)
        self.assertEqual(self.page.state(), 'loading', 'state while the module cannot have arrived')
        states = []

        def while_held():
            time.sleep(0.5)
            states.append(self.page.state())
            self.server.release()
        answer = self.page.choose(ACCEPTED, between=while_held)
        self.assertEqual(states, ['loading'], 'state with a photo chosen before the module arrived')
        self.assert_same_line(answer['record'], native.lines[ACCEPTED], 'chosen while loading: #record')
        self.assert_shows(answer, native.outcome(ACCEPTED), 'chosen while loading')


class Unusable(PageCase):
    def test_unusable_program_files(self):
        # What cannot be used, and the words the desktop window exits with for it.
        settings = (Path(site) / 'setting.ini').read_text('utf-8')
        zero_width = '\n'.join('dst_width=0' if line.startswith('dst_width=') else line
                               for line in settings.split('\n')).encode('utf-8')
        table = [
            ('no setting.ini', {'hide': ['/setting.ini']}, 'setting.ini文件丢失！'),
            ('a normalised width of 0', {'replace': {'/setting.ini': zero_width}}, 'setting.ini 中 dst_width 的值超出范围！'),
            ('no face cascade', {'hide': ['/haarcascade_frontalface_alt2.xml']}, 'haarcascade_frontalface_alt2.xml文件丢失！'),
            ('no wasm module', {'hide': ['/velmora_web.wasm']}, ''),
        ]
        for label, served, words in table:
            with self.subTest(label):
                try:
                    self.open_session(**served)
                    self.page.open(wait_for=('ready', 'broken'))
                    answer = self.page.read()
                    self.assertEqual(answer['state'], 'broken')
                    self.assertTrue(answer['reason'], '#reason is empty')
                    self.assertIn(words, answer['reason'])
                    self.assertEqual(answer['tone'], 'failure')
                finally:
                    self.close_session()


class AfterLoading(PageCase):
    def setUp(self):
        self.open_session(performance_log=True)

    def tearDown(self):
        self.close_session()

    def loaded(self):
        self.page.open()
        self.assertEqual(self.page.wait_service_worker(), 'activated', 'the service worker')

    def check_fix_and_save(self):
        """A check, a save, a fix and the copy's save, a refused file: what a visit does."""
        self.check_photo(ACCEPTED)
        self.page.choose(fixable)
        self.page.fix()
        self.assert_saves(native.fixed_saved[fixable], f'{fixable.name} after 自动调整')
        self.page.choose(awkward['白底.png'])

    def test_no_request_after_load(self):
        self.loaded()
        # What loading asked for: the log must see the page's own requests for its silence to count.
        self.assertIn(self.server.url, self.page.network_requests(), 'the performance log missed the page itself')
        served = self.server.request_count()
        self.check_fix_and_save()
        time.sleep(1)  # room for a late request
        self.assertEqual(self.page.network_requests(), [], 'requests the page began after loading')
        self.assertEqual(self.server.requests_since(served), [], 'requests the server saw after loading')

    def test_installable(self):
        # What Chromium asks of a page before it offers to install it: manifest, icons, worker.
        self.loaded()
        driver = self.browser.driver
        self.assertEqual(driver.execute_cdp_cmd('Page.getAppManifest', {}).get('errors'), [], 'manifest errors')
        self.assertEqual(driver.execute_cdp_cmd('Page.getInstallabilityErrors', {})['installabilityErrors'], [],
                         'why Chromium would not install the page')

    def test_offline_after_first_visit(self):
        self.loaded()
        self.server.stop()
        self.page.reload()
        self.check_fix_and_save()


if __name__ == '__main__':
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    site, NATIVE_CHECK = str(Path(sys.argv[1]).resolve()), str(Path(sys.argv[2]).resolve())
    del sys.argv[1:3]
    if not os.path.exists(NATIVE_CHECK):
        print(f'{NATIVE_CHECK}: no native batch checker to compare with (cmake --preset default)', file=sys.stderr)
        sys.exit(77)
    unittest.main(verbosity=2)
