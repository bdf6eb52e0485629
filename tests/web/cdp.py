"""A small client of the DevTools protocol over Chromium's --remote-debugging-pipe (no websocket, no
packages): start Debian's chromium headless, open a page, send commands, collect the console.
Every wait is bounded; the browser started here is the only one ended here."""

import json
import os
import select
import shutil
import subprocess
import tempfile
import time


class CdpError(RuntimeError):
    pass


class Browser:
    def __init__(self, executable='chromium', log_dir=None, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix='stride-browser-')
        self.console = []  # (seconds since start, kind, text)
        self._next_id = 0
        self._replies = {}
        self._buffer = b''
        self._start = time.monotonic()
        ours_read, chrome_write = os.pipe()
        chrome_read, ours_write = os.pipe()
        args = [executable, '--headless=new', '--no-sandbox', '--no-first-run', '--no-default-browser-check',
                '--disable-gpu-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--autoplay-policy=no-user-gesture-required', '--remote-debugging-pipe',
                '--user-data-dir=' + self.profile, *extra_args, 'about:blank']
        log = open(os.path.join(log_dir, 'chromium.log'), 'w') if log_dir else subprocess.DEVNULL

        def hand_over_pipes():  # chromium reads commands on fd 3 and writes replies on fd 4
            os.dup2(chrome_read, 3)
            os.dup2(chrome_write, 4)

        self.process = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=hand_over_pipes, stdin=subprocess.DEVNULL,
                                        stdout=log, stderr=log)
        os.close(chrome_read)
        os.close(chrome_write)
        self._read, self._write = ours_read, ours_write
        self.session = None

    # ---- protocol
    def _pump(self, timeout):
        ready, _, _ = select.select([self._read], [], [], max(0.0, timeout))
        if not ready:
            return
        chunk = os.read(self._read, 1 << 20)
        if not chunk:
            raise CdpError('chromium closed its pipe (exit status %s)' % self.process.poll())
        self._buffer += chunk
        while b'\0' in self._buffer:
            message, self._buffer = self._buffer.split(b'\0', 1)
            self._handle(json.loads(message))

    def _handle(self, m):
        if 'id' in m:
            self._replies[m['id']] = m
            return
        method, p = m.get('method'), m.get('params', {})
        at = round(time.monotonic() - self._start, 3)
        if method == 'Runtime.consoleAPICalled':
            text = ' '.join(str(a.get('value', a.get('description', ''))) for a in p.get('args', []))
            self.console.append((at, p.get('type', ''), text))
        elif method == 'Runtime.exceptionThrown':
            d = p.get('exceptionDetails', {})
            self.console.append((at, 'exception', d.get('exception', {}).get('description', d.get('text', ''))))
        elif method == 'Log.entryAdded':
            e = p.get('entry', {})
            self.console.append((at, 'browser-' + e.get('level', ''), e.get('text', '')))

    def send(self, method, params=None, session=True, timeout=30.0):
        self._next_id += 1
        message = {'id': self._next_id, 'method': method, 'params': params or {}}
        if session and self.session:
            message['sessionId'] = self.session
        os.write(self._write, json.dumps(message).encode() + b'\0')
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self._pump(min(0.05, end - time.monotonic()))
            reply = self._replies.pop(self._next_id, None)
            if reply is not None:
                if 'error' in reply:
                    raise CdpError('%s: %s' % (method, reply['error']))
                return reply.get('result', {})
        raise CdpError('no answer to %s within %.0f s' % (method, timeout))

    def idle(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self._pump(min(0.05, end - time.monotonic()))

    # ---- page
    def open_page(self, width, height, scale, touch):
        target = self.send('Target.createTarget', {'url': 'about:blank'}, session=False)['targetId']
        self.session = self.send('Target.attachToTarget', {'targetId': target, 'flatten': True}, session=False)['sessionId']
        for domain in ('Runtime.enable', 'Log.enable', 'Page.enable'):
            self.send(domain)
        self.send('Emulation.setDeviceMetricsOverride', {'width': width, 'height': height, 'deviceScaleFactor': scale,
                                                         'mobile': touch})
        if touch:
            self.send('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
        self.send('Emulation.setFocusEmulationEnabled', {'enabled': True})

    def navigate(self, url):
        self.send('Page.navigate', {'url': url})

    def evaluate(self, expression, timeout=30.0):
        r = self.send('Runtime.evaluate', {'expression': expression, 'returnByValue': True}, timeout=timeout)
        if 'exceptionDetails' in r:
            raise CdpError('%s: %s' % (expression, r['exceptionDetails'].get('text')))
        return r.get('result', {}).get('value')

    def wait_for(self, expression, timeout, what):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            value = self.evaluate(expression)
            if value:
                return value
            self.idle(0.1)
        raise CdpError('%s: not within %.0f s' % (what, timeout))

    def touch(self, kind, points):
        touch_points = [{'x': x, 'y': y, 'id': i, 'radiusX': 2, 'radiusY': 2, 'force': 1} for i, x, y in points]
        self.send('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': touch_points})

    def tap(self, x, y, hold=0.12):
        self.touch('touchStart', [(0, x, y)])
        self.idle(hold)
        self.touch('touchEnd', [])

    def screenshot(self, path):
        import base64
        data = self.send('Page.captureScreenshot', {'format': 'png'})['data']
        with open(path, 'wb') as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.send('Browser.close', session=False, timeout=5)
        except (CdpError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()  # the chromium started above, by its handle
            self.process.wait(timeout=10)
        for fd in (self._read, self._write):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)
