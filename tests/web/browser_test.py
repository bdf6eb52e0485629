#!/usr/bin/env python3
"""The browser build in Debian's chromium, headless, on software WebGL2, as a phone would show it.

  tests/web/browser_test.py --build build-web --desktop build/stride [--out DIR]

1. A recorded run played in the page gives the same report and trace as the desktop executable playing
   it headless (the level's finish saves its slot).
2. In a 412x732 viewport (device pixel ratio 2) with touch: taps through the menu into a level, moves
   the player with the on-screen stick, jumps with the on-screen button; the console has no error;
   a screenshot; the frame rate.
3. The page reloaded finds the slot that the first run saved.
Prints what it checked and "N passed, N failed"; exits non-zero on any failure. Files go to --out."""

import argparse
import functools
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, CdpError  # noqa: E402

VIEWPORT = (412, 732)
SCALE = 2.0
REPLAY = ('--mode', 'TUTORIAL', '--level', '0', '--replay', 'gameplay-tutorial-0.json')
# Where the menu's buttons are in the phone viewport (CSS pixels), in the order they are tapped.
TAPS = [
    ('the splash screen', (206, 366)),
    ('TUTORIAL on the mode screen', (206, 300)),
    ('level 1 on the level screen', (206, 300)),
]

results = []


def check(name, ok, detail=''):
    results.append(ok)
    print(('  ok    ' if ok else '  FAIL  ') + name + ('' if ok or not detail else ': ' + detail), flush=True)
    return ok


class Server:
    """The build folder over HTTP on a loopback port, for as long as the test runs."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.url = 'http://127.0.0.1:%d/' % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.wasm': 'application/wasm',
                      '.data': 'application/octet-stream', '.js': 'text/javascript'}

    def log_message(self, *args):
        pass


def query(*args):
    return '?' + '&'.join(a.replace('&', '%26') for a in args)


def without_wall_time(report_text):
    report = json.loads(report_text)
    report.pop('wall_seconds', None)
    return report


def desktop_run(desktop, assets, work):
    args = list(REPLAY)
    args[args.index('--replay') + 1] = os.path.join(assets, 'replays', REPLAY[-1])
    report, trace = os.path.join(work, 'desktop-report.json'), os.path.join(work, 'desktop-trace.jsonl')
    run = subprocess.run([desktop, '--headless', *args, '--assets', assets, '--data-dir', os.path.join(work, 'desktop-data'),
                          '--report', report, '--trace', trace], capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        raise SystemExit('the desktop run failed (%d):\n%s%s' % (run.returncode, run.stdout, run.stderr))
    with open(report) as r, open(trace) as t:
        return r.read(), t.read()


def wait_for_game(browser, timeout=120):
    browser.wait_for('typeof Module !== "undefined" && Module.calledRun === true && !!Module.strideStatus()',
                     timeout, 'the game starts')


def status(browser):
    return browser.evaluate('JSON.stringify(Module.strideStatus())') and json.loads(
        browser.evaluate('JSON.stringify(Module.strideStatus())'))


def errors_in(console):
    return [c for c in console if c[1] in ('error', 'exception', 'browser-error') or 'rror' in c[2] and c[1] != 'log']


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--build', default='build-web', help='folder with stride.html, .js, .wasm, .data')
    parser.add_argument('--desktop', required=True, help='the desktop stride executable')
    parser.add_argument('--assets', default=os.path.join(os.path.dirname(__file__), '..', '..', 'assets'))
    parser.add_argument('--out', default=None, help='folder for the screenshots, console and reports')
    parser.add_argument('--chromium', default='chromium')
    a = parser.parse_args()
    out = a.out or tempfile.mkdtemp(prefix='stride-web-test-')
    os.makedirs(out, exist_ok=True)
    assets = os.path.abspath(a.assets)
    print('browser test: files in ' + out, flush=True)

    desktop_report, desktop_trace = desktop_run(os.path.abspath(a.desktop), assets, out)
    server = Server(os.path.abspath(a.build))
    browser = Browser(a.chromium, log_dir=out)
    try:
        browser.open_page(VIEWPORT[0], VIEWPORT[1], SCALE, touch=True)

        # ---- 1. the recorded run, in the page
        page_args = list(REPLAY)
        page_args[page_args.index('--replay') + 1] = '/assets/replays/' + REPLAY[-1]
        browser.navigate(server.url + 'stride.html' + query(*page_args, '--report', '/tmp/report.json',
                                                            '--trace', '/tmp/trace.jsonl'))
        wait_for_game(browser)
        browser.wait_for('Module.strideStatus() === null && Module.strideReadText("/tmp/report.json") !== null',
                         600, 'the recorded run ends')
        page_report = browser.evaluate('Module.strideReadText("/tmp/report.json")')
        page_trace = browser.evaluate('Module.strideReadText("/tmp/trace.jsonl")') or ''
        with open(os.path.join(out, 'page-report.json'), 'w') as f:
            f.write(page_report)
        with open(os.path.join(out, 'page-trace.jsonl'), 'w') as f:
            f.write(page_trace)
        check('the recorded run gives the desktop\'s report', without_wall_time(page_report) == without_wall_time(desktop_report),
              'see %s/page-report.json and desktop-report.json' % out)
        check('and the desktop\'s trace (%d frames)' % page_trace.count('\n'), page_trace == desktop_trace,
              'see %s/page-trace.jsonl and desktop-trace.jsonl' % out)
        browser.wait_for('Module.strideStorageIdle() && Module.strideStoredCount > 0', 30, 'the saved data is stored')

        # ---- 2. played by touch
        browser.console.clear()
        browser.navigate(server.url + 'stride.html' + query('--fast'))
        wait_for_game(browser)
        info = browser.evaluate('JSON.stringify({touch: navigator.maxTouchPoints, dpr: devicePixelRatio, '
                                'canvas: [Module.canvas.width, Module.canvas.height]})')
        print('  page: ' + info, flush=True)
        canvas = json.loads(info)['canvas']
        check('the canvas fills the viewport at the device\'s pixels',
              canvas == [int(VIEWPORT[0] * SCALE), int(VIEWPORT[1] * SCALE)], str(canvas))
        browser.idle(2.0)
        for name, (x, y) in TAPS:
            browser.screenshot(os.path.join(out, 'before-' + name.split()[0].lower() + '.png'))
            browser.tap(x, y)
            browser.idle(2.0)
        try:
            browser.wait_for('(s => s && s.player && s.mode === "TUTORIAL")(Module.strideStatus())', 60, 'a level starts')
        except CdpError as e:
            check('taps lead through the menu into a level', False, '%s; now %s' % (e, status(browser)))
            raise
        check('taps lead through the menu into a level', True)
        browser.idle(3.0)
        start = status(browser)['player']['position']
        stick = STICK
        browser.touch('touchStart', [(0, stick[0], stick[1])])
        for step in range(1, 6):
            browser.idle(0.1)
            browser.touch('touchMove', [(0, stick[0], stick[1] - 12 * step)])
        browser.idle(1.5)
        moved = status(browser)['player']['position']
        browser.touch('touchEnd', [])
        distance = sum((m - s) ** 2 for m, s in zip(moved, start)) ** 0.5
        check('the on-screen stick moves the player (%.2f units)' % distance, distance > 0.5, '%s -> %s' % (start, moved))
        browser.idle(1.0)
        before = status(browser)['player']['position'][1]
        browser.touch('touchStart', [(0, JUMP[0], JUMP[1])])
        peak = before
        for _ in range(8):
            browser.idle(0.05)
            peak = max(peak, status(browser)['player']['position'][1])
        browser.touch('touchEnd', [])
        check('the on-screen jump button jumps (%.2f up)' % (peak - before), peak - before > 0.3)
        browser.screenshot(os.path.join(out, 'level.png'))
        fps = browser.evaluate('Module.strideFps()')
        print('  frame rate: %.1f fps at %dx%d CSS pixels, device pixel ratio %g (software WebGL2)' %
              (fps, VIEWPORT[0], VIEWPORT[1], SCALE), flush=True)
        bad = errors_in(browser.console)
        check('the console has no error', not bad, '; '.join(c[2] for c in bad[:5]))
        check('the console has the game\'s log', any('Window' in c[2] for c in browser.console))

        # ---- 3. after a reload
        browser.navigate(server.url + 'stride.html' + query('--fast'))
        wait_for_game(browser)
        slot = browser.evaluate('JSON.stringify(FS_slot())'.replace('FS_slot()', 'Module.strideReadText("/data/' + SLOT + '")'))
        check('the reloaded page finds the saved slot', slot not in (None, 'null'), 'no /data/' + SLOT)
    except CdpError as e:
        check('the browser answers', False, str(e))
    finally:
        with open(os.path.join(out, 'console.txt'), 'w') as f:
            for at, kind, text in browser.console:
                f.write('%8.3f %s: %s\n' % (at, kind, text))
        browser.close()
        server.stop()
    passed = sum(results)
    print('browser test: %d passed, %d failed' % (passed, len(results) - passed))
    return 0 if passed == len(results) else 1


STICK = (90, 620)
JUMP = (340, 640)
SLOT = 'GameData_0.dat'

if __name__ == '__main__':
    sys.exit(main())
