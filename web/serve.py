#!/usr/bin/env python3
"""Serves the browser build's folder over HTTP (tools/web.sh --serve / --serve-lan).

  web/serve.py FOLDER [--port 8080] [--lan]

Without --lan only this machine can open it (http://127.0.0.1:PORT/stride.html); with --lan the
other devices of the local network can too, a phone included, at the addresses printed."""

import argparse
import functools
import http.server
import socket
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile WebAssembly while it downloads only when it comes as application/wasm.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.wasm': 'application/wasm',
                      '.data': 'application/octet-stream', '.js': 'text/javascript'}


def lan_addresses():
    try:
        infos = socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET)
    except OSError:
        return []
    return sorted({i[4][0] for i in infos if not i[4][0].startswith('127.')})


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('folder')
    p.add_argument('--port', type=int, default=8080)
    p.add_argument('--lan', action='store_true', help='let the local network in (a phone on the same Wi-Fi)')
    a = p.parse_args()
    bind = '0.0.0.0' if a.lan else '127.0.0.1'
    server = http.server.ThreadingHTTPServer((bind, a.port), functools.partial(Handler, directory=a.folder))
    print('Serving %s; open http://127.0.0.1:%d/stride.html' % (a.folder, a.port))
    if a.lan:
        for address in lan_addresses() or ['<this machine\'s address>']:
            print('  from a phone on the same network: http://%s:%d/stride.html' % (address, a.port))
    print('Ctrl+C stops it.', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
