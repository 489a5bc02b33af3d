#!/usr/bin/env python3
"""Takes the README's screenshots of the web page in headless Chromium: on a phone (360 x 640 at
twice the density) after a rejected photo, and on a desktop (1100 x 800) after 自动调整 made an
accepted copy.
  /usr/bin/python3 docs/web_screenshots.py [SITE_DIR]   (default build/web/site; ./build.sh web first)"""

import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / 'tests' / 'web'))
from page_harness import Browser, Page, SiteServer  # noqa: E402

FIXTURES = ROOT / 'tests' / 'fixtures'
SHOTS = [
    # (file, width, height, density, phone, photo, then 自动调整)
    ('web-phone.png', 360, 640, 2, True, FIXTURES / 'face_large.jpg', False),
    ('web-desktop.png', 1100, 800, 1, False, FIXTURES / 'calibration' / 'small_hopper_red_2.jpg', True),
]


def main():
    site = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / 'build' / 'web' / 'site'
    if not (site / 'index.html').is_file():
        sys.exit(f'{site} holds no page: run ./build.sh web first')
    with SiteServer(site) as server:
        for name, width, height, density, phone, photo, fix in SHOTS:
            with Browser() as browser:
                browser.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                    'width': width, 'height': height, 'deviceScaleFactor': density, 'mobile': phone})
                page = Page(browser, server.url)
                page.open()
                page.choose(photo)
                if fix:
                    page.fix()
                # Wait for the answer's picture to be drawn before taking the shot.
                browser.driver.execute_async_script(
                    'const done = arguments[0]; const p = document.getElementById("picture");'
                    'if (p.hidden || p.complete) done(); else p.onload = p.onerror = () => done();')
                target = ROOT / 'docs' / name
                browser.driver.save_screenshot(str(target))
                print(f'wrote {target.relative_to(ROOT)}')


if __name__ == '__main__':
    main()
