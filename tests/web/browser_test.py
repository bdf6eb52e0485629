#!/usr/bin/env python3
"""The browser build in Debian's chromium, headless, on software WebGL2, as a phone would show it.

  tests/web/browser_test.py --build build-web --desktop build/stride [--out DIR]

1. Recorded runs played in the page (the sandbox; the first tutorial level, whose finish saves its slot)
   give the same reports and traces as the desktop executable playing them headless.
2. In a 412x732 viewport (device pixel ratio 2) with touch: taps through the menu into a level, jumps
   with the on-screen button, moves the player with the on-screen stick; the console has no error;
   a screenshot; the frame rate; low quality on software WebGL when the player chose none.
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
# The recorded runs do not depend on what is drawn: a small page at low quality plays them in a fraction
# of the time a phone-sized one takes on a software renderer (the sandbox run is 4768 frames).
RUN_VIEWPORT = (180, 320)
# The recorded runs, by name: each one's options, its replay file last.
REPLAYS = [
    ('sandbox', ('--scene', 'sandbox', '--replay', 'sandbox.json')),
    ('tutorial', ('--mode', 'TUTORIAL', '--level', '0', '--replay', 'tutorial-0.json')),
]
# Where the menu's buttons are in the phone viewport (CSS pixels), in the order they are tapped: the
# mode screen and the level screen.
TAPS = [
    ('PLAY on the STARTER card', (155, 392), 'the level screen', '(s => s && s.mode === "STARTER")'),
    ('PLAY on level 1', (77, 403), 'the level', '(s => s && s.player && s.mode === "STARTER")'),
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


def desktop_run(desktop, assets, work, name, replay):
    args = list(replay)
    args[-1] = os.path.join(assets, 'replays', replay[-1])
    report = os.path.join(work, 'desktop-%s-report.json' % name)
    trace = os.path.join(work, 'desktop-%s-trace.jsonl' % name)
    run = subprocess.run([desktop, '--headless', *args, '--assets', assets,
                          '--data-dir', os.path.join(work, 'desktop-%s-data' % name),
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


# The game's own error lines that a page on its own shows: the ads and consent stand-ins see no network.
EXPECTED_GAME_ERRORS = ('[error] no connection',)


def errors_in(console):
    """Script exceptions, the browser's errors, and the game's error lines (stderr comes as warnings)."""
    bad = []
    for entry in console:
        _, kind, text = entry
        if kind in ('error', 'exception', 'browser-error', 'assert'):
            bad.append(entry)
        elif '[error]' in text and text.strip() not in EXPECTED_GAME_ERRORS:
            bad.append(entry)
    return bad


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

    desktop_runs = {name: desktop_run(os.path.abspath(a.desktop), assets, out, name, replay) for name, replay in REPLAYS}
    server = Server(os.path.abspath(a.build))
    browser = Browser(a.chromium, log_dir=out)
    try:
        browser.open_page(RUN_VIEWPORT[0], RUN_VIEWPORT[1], 1.0, touch=True)

        # ---- 1. the recorded runs, in the page
        for name, replay in REPLAYS:
            desktop_report, desktop_trace = desktop_runs[name]
            page_args = list(replay)
            page_args[-1] = '/assets/replays/' + replay[-1]
            browser.navigate(server.url + 'stride.html' + query(*page_args, '--quality', 'low', '--report', '/tmp/report.json',
                                                                '--trace', '/tmp/trace.jsonl'))
            wait_for_game(browser)
            browser.wait_for('Module.strideStatus() === null && Module.strideReadText("/tmp/report.json") !== null',
                             900, 'the recorded run ends')
            page_report = browser.evaluate('Module.strideReadText("/tmp/report.json")')
            page_trace = browser.evaluate('Module.strideReadText("/tmp/trace.jsonl")') or ''
            with open(os.path.join(out, 'page-%s-report.json' % name), 'w') as f:
                f.write(page_report)
            with open(os.path.join(out, 'page-%s-trace.jsonl' % name), 'w') as f:
                f.write(page_trace)
            check('the recorded %s run gives the desktop\'s report' % name,
                  without_wall_time(page_report) == without_wall_time(desktop_report),
                  'see %s/page-%s-report.json and desktop-%s-report.json' % (out, name, name))
            check('and the desktop\'s trace (%d frames)' % page_trace.count('\n'), page_trace == desktop_trace,
                  'see %s/page-%s-trace.jsonl and desktop-%s-trace.jsonl' % (out, name, name))
        browser.wait_for('Module.strideStorageIdle() && Module.strideStoredCount > 0', 30, 'the saved data is stored')

        # ---- 2. played by touch, by a new player: a browser of its own, whose page has no data yet (a
        # recorded run saves only its own mode's slot, and the menu then offers no other)
        browser.close()
        browser = Browser(a.chromium, log_dir=out)
        browser.open_page(VIEWPORT[0], VIEWPORT[1], SCALE, touch=True)
        browser.navigate(server.url + 'stride.html' + query('--fast'))
        wait_for_game(browser)
        info = browser.evaluate('JSON.stringify({touch: navigator.maxTouchPoints, dpr: devicePixelRatio, '
                                'canvas: [Module.canvas.width, Module.canvas.height]})')
        print('  page: ' + info, flush=True)
        canvas = json.loads(info)['canvas']
        check('the canvas fills the viewport at the device\'s pixels',
              canvas == [int(VIEWPORT[0] * SCALE), int(VIEWPORT[1] * SCALE)], str(canvas))
        browser.idle(2.0)
        for name, (x, y), then, expected in TAPS:
            browser.screenshot(os.path.join(out, 'before %s.png' % name))
            # A screen that is still fading in lets a tap pass; on a slow software renderer that takes a
            # while, so a tap that led nowhere is repeated (a few times at most).
            for attempt in range(6):
                browser.tap(x, y, hold=0.25)
                try:
                    browser.wait_for(expected + '(Module.strideStatus())', 10, then)
                    break
                except CdpError as e:
                    if attempt == 5:
                        check('a tap on %s leads to %s' % (name, then), False, '%s; now %s' % (e, status(browser)))
                        raise
            check('a tap on %s leads to %s (%d taps)' % (name, then, attempt + 1), True)
        browser.idle(3.0)
        # Jumped first, where the level starts the player on firm ground: the stick's walk may end in a
        # fall on a slow renderer, and a player respawning does not jump.
        before = status(browser)['player']['position'][1]
        browser.touch('touchStart', [(0, JUMP[0], JUMP[1])])
        peak = before
        # Held for a few of the software renderer's slow frames, then watched until the player is down.
        for sample in range(25):
            browser.idle(0.1)
            if sample == 5:
                browser.touch('touchEnd', [])
            peak = max(peak, status(browser)['player']['position'][1])
        check('the on-screen jump button jumps (%.2f up)' % (peak - before), peak - before > 0.3)
        browser.idle(1.0)
        start = status(browser)['player']['position']
        stick = STICK
        browser.touch('touchStart', [(0, stick[0], stick[1])])
        for step in range(1, 6):
            browser.idle(0.1)
            # Sideways: the lanes run along the stick's x.
            browser.touch('touchMove', [(0, stick[0] + 12 * step, stick[1])])
        browser.idle(1.5)
        moved = status(browser)['player']['position']
        browser.touch('touchEnd', [])
        distance = sum((m - s) ** 2 for m, s in zip(moved, start)) ** 0.5
        check('the on-screen stick moves the player (%.2f units)' % distance, distance > 0.5, '%s -> %s' % (start, moved))
        browser.screenshot(os.path.join(out, 'level.png'))
        fps = browser.evaluate('Module.strideFps()')
        print('  frame rate: %.1f fps at %dx%d CSS pixels, device pixel ratio %g (software WebGL2)' %
              (fps, VIEWPORT[0], VIEWPORT[1], SCALE), flush=True)
        # With no stored choice, software WebGL gets the light drawing path.
        check('software WebGL draws at low quality when the player chose none',
              any('drawing at low quality' in c[2] for c in browser.console))
        bad = errors_in(browser.console)
        check('the console has no error', not bad, '; '.join(c[2] for c in bad[:5]))
        check('the console has the game\'s log', any('Window' in c[2] for c in browser.console))

        # ---- 3. after a reload: the slots as they were stored
        browser.wait_for('Module.strideStorageIdle()', 30, 'the saved data is stored')
        before = json.loads(browser.evaluate(SLOTS))
        browser.navigate(server.url + 'stride.html' + query('--fast'))
        wait_for_game(browser)
        after = json.loads(browser.evaluate(SLOTS))
        print('  slots: ' + ', '.join(sorted(before)), flush=True)
        check('the page saved slots', bool(before), 'no save_*.data in /data')
        check('the reloaded page finds the saved slots as they were', before == after,
              'before %s, after %s' % (sorted(before), sorted(after)))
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


STICK = (88, 645)
JUMP = (355, 670)
# The save slots in the page's data folder, by name, as JSON text.
SLOTS = ('JSON.stringify(Object.fromEntries(FS.readdir("/data").filter(n => /^save_[0-9]+[.]data$/.test(n))'
         '.map(n => [n, Module.strideReadText("/data/" + n)])))')

if __name__ == '__main__':
    sys.exit(main())
