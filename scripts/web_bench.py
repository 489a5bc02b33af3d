#!/usr/bin/env python3
"""Times the web page in headless Chromium and prints the figures; nothing is asserted.

- Opening the page with a fresh profile (nothing cached) until it is ready, and until the first
  photo's answer is shown when the photo is chosen as soon as the page has its file input; the
  same on a second visit, from what the service worker kept.
- A 12 MP phone photo (tools/make_phone_photo: 3024 x 4032, head a quarter of the height) checked
  and fixed (自动调整) by the page and by the native velmora-check, side by side.
- What the browser downloads on a first visit, file by file, raw and with gzip -9.

    scripts/web_bench.py [--site build/web/site] [--native build/default/bin/velmora-check]
                         [--phone-tool build/default/tools/make_phone_photo] [--repeats 7]

make_phone_photo is not built by default: cmake --build --preset default --target make_phone_photo.
Run on an otherwise idle machine for figures worth writing down."""

import argparse
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(SOURCE / 'tests/web'))

import page_harness as harness  # noqa: E402 - lives with the page's test

FIRST_PHOTO = SOURCE / 'tests/fixtures/id_white.jpg'


def median_ms(values):
    return f'{statistics.median(values):7.0f} ms'


def spread(values):
    return f'(runs {min(values):.0f}-{max(values):.0f} ms)'


def page_open(server, photo=None):
    """Opens the page in a fresh browser; returns ms from the navigation's start until "ready",
    and until the photo's answer when one is chosen at once. The browser's own start is not
    counted."""
    with harness.Browser(page_load_strategy='none') as browser:
        page = harness.Page(browser, server.url)
        return page_visits(page, photo, visits=1)[0]


def page_visits(page, photo, visits):
    results = []
    for visit in range(visits):
        if visit == 0:
            page.driver.get(page.url)
        else:
            page.driver.refresh()
        deadline = time.monotonic() + 120
        # The first moment a person could choose: the file input is there.
        while not page.driver.execute_script(
                "return !!document.getElementById('photo-input') && !!window.__velmoraStates"):
            if time.monotonic() > deadline:
                raise harness.PageError('no #photo-input')
            time.sleep(0.005)
        if photo:
            page.choose(photo, timeout=120)
        else:
            page.wait_state(('ready',), 120)
        times = page.state_times()
        ready = next((t for s, t in times if s == 'ready'), None)
        answer = next((t for s, t in reversed(times) if s == 'done'), None)
        results.append((ready, answer))
    return results


def page_checks(page, photos):
    """ms from "checking" to "done" for each photo chosen, and for its fix when offered."""
    checks, fixes = [], []
    for photo in photos:
        answer = page.choose(photo, timeout=120)
        checks.append(last_span(page))
        if not answer['fixHidden']:
            page.fix(timeout=120)
            fixes.append(last_span(page))
    return checks, fixes


def last_span(page):
    times = page.state_times()
    start = max(i for i, (s, _) in enumerate(times) if s == 'checking')
    end = next(t for s, t in times[start:] if s in ('done', 'broken'))
    return end - times[start][1]


def native_ms(checker, folder, names, *options):
    start = time.perf_counter()
    subprocess.run([checker, '--json', '--quiet', '--jobs', '1', *options, '--', *names], cwd=folder,
                   stdout=subprocess.DEVNULL, check=False)
    return (time.perf_counter() - start) * 1000


def gzip9(path):
    return len(subprocess.run(['gzip', '-9', '-n', '-c', str(path)], capture_output=True, check=True).stdout)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--site', default=str(SOURCE / 'build/web/site'))
    parser.add_argument('--native', default=str(SOURCE / 'build/default/bin/velmora-check'))
    parser.add_argument('--phone-tool', default=str(SOURCE / 'build/default/tools/make_phone_photo'))
    parser.add_argument('--repeats', type=int, default=7, help='at least 2: the native per-photo time is a difference')
    args = parser.parse_args()
    for what, path in [('site', args.site), ('native checker', args.native), ('phone photo tool', args.phone_tool)]:
        if not Path(path).exists():
            sys.exit(f'web_bench: no {what} at {path}')
    native = str(Path(args.native).resolve())
    repeats = args.repeats
    if repeats < 2:
        parser.error('--repeats must be at least 2')

    with tempfile.TemporaryDirectory(prefix='velmora-web-bench-') as name:
        work = Path(name)
        subprocess.run([args.phone_tool, str(work)], check=True)
        phone = work / 'phone.jpg'
        # Copies under their own names, so that no check can be taken for the one before.
        photos = []
        for i in range(repeats):
            photos.append(work / f'phone-{i + 1}.jpg')
            shutil.copyfile(phone, photos[-1])

        with harness.SiteServer(args.site) as server:
            with harness.Browser() as browser:
                version = browser.driver.capabilities.get('browserVersion', '?')
            print(f'Chromium {version}, headless; {repeats} runs each, medians; the site from '
                  f'127.0.0.1 (no network delay); the browser\'s own start not counted.\n')

            first_served = server.request_count()
            cold = [page_open(server, FIRST_PHOTO)]
            first_visit = server.requests_since(first_served)
            cold += [page_open(server, FIRST_PHOTO) for _ in range(repeats - 1)]
            cold_ready = [page_open(server)[0] for _ in range(repeats)]
            with harness.Browser(page_load_strategy='none') as browser:
                page = harness.Page(browser, server.url)
                page_visits(page, None, 1)
                page.wait_service_worker()
                warm = page_visits(page, FIRST_PHOTO, repeats)
            print('Opening the page (ms from the navigation\'s start):')
            answers = [a for _, a in cold]
            warm_answers = [a for _, a in warm]
            for label, values in [('fresh profile, until "ready"', cold_ready),
                                  (f'fresh profile, until the answer for {FIRST_PHOTO.name} chosen at once', answers),
                                  ('second visit (service worker), the same', warm_answers)]:
                print(f'  {label:68}{median_ms(values)} {spread(values)}')

            with harness.Browser() as browser:
                page = harness.Page(browser, server.url)
                page.open(timeout=120)
                page_checks(page, [phone])  # the first check grows the module's memory
                checks, fixes = page_checks(page, photos)

        size = phone.stat().st_size
        lines = []
        (work / 'fixed').mkdir()
        for _ in range(repeats):
            one = native_ms(native, work, ['phone.jpg'])
            many = native_ms(native, work, [p.name for p in photos])
            fixed = native_ms(native, work, ['phone.jpg'], '--fix-dir', str(work / 'fixed'))
            shutil.rmtree(work / 'fixed', ignore_errors=True)
            (work / 'fixed').mkdir()
            lines.append((one, (many - one) / (len(photos) - 1), fixed - one))
        print(f'\n12 MP phone photo ({phone.name}, 3024 x 4032, {size:,} bytes):')
        print(f'  {"":30}{"page":>10}{"velmora-check":>16}')
        print(f'  {"check":30}{median_ms(checks)}{median_ms([l[1] for l in lines]):>16}  '
              f'(page: "checking" to "done"; native: per photo in a run of {len(photos)}, '
              f'{median_ms([l[0] for l in lines]).strip()} for a run of one with its start)')
        if fixes:
            print(f'  {"自动调整 (fix and its check)":26}{median_ms(fixes)}{median_ms([l[2] for l in lines]):>16}  '
                  '(native: a --fix-dir run less a plain run)')
        else:
            print('  自动调整: the page did not offer it')

        print('\nDownloaded on a first visit (bytes; a file requested twice, as the page and for the '
              'service worker, counted once):')
        requested = {}
        for _, method, path, status in first_visit:
            file = Path(args.site) / path.split('?', 1)[0].lstrip('/')
            if file.is_dir():
                file = file / 'index.html'
            if status == 200 and file.is_file():
                requested[file] = requested.get(file, 0) + 1
        total_raw = total_gzip = 0
        print(f'  {"file":40}{"raw":>12}{"gzip -9":>12}  requests')
        for file, count in sorted(requested.items()):
            raw, packed = file.stat().st_size, gzip9(file)
            total_raw += raw
            total_gzip += packed
            print(f'  {str(file.relative_to(args.site)):40}{raw:>12,}{packed:>12,}  {count}')
        print(f'  {"total":40}{total_raw:>12,}{total_gzip:>12,}')

if __name__ == '__main__':
    main()
