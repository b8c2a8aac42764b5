#!/usr/bin/env python3
"""Serves the web build's folder, sending the precompressed copies package.py wrote beside each
file: X.br with "Content-Encoding: br" to a browser that accepts Brotli, else X.gz with
"Content-Encoding: gzip", else X itself; always with X's own Content-Type and
"Vary: Accept-Encoding". Every answer is "Cache-Control: no-cache" (the browser revalidates, an
unchanged file costs a 304; the service worker keeps the offline copy). Only GET and HEAD.

    serve.py --directory build-web/www [--bind 127.0.0.1] [--port 8080]

--port 0 takes a free port; the first line printed is "serving http://ADDRESS:PORT/".
"""
import argparse
import email.utils
import http.server
import os
import posixpath
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
    ".data": "application/octet-stream", ".json": "application/json", ".webmanifest": "application/manifest+json",
    ".png": "image/png", ".ogg": "audio/ogg", ".wav": "audio/wav", ".ttf": "font/ttf",
}


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        if os.environ.get("SB_SERVE_QUIET") != "1":
            super().log_message(fmt, *args)

    def resolve(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if path.endswith("/"):
            path += "index.html"
        parts = [p for p in posixpath.normpath(path).split("/") if p and p not in (".", "..")]
        full = os.path.join(self.root, *parts)
        if not os.path.realpath(full).startswith(os.path.realpath(self.root) + os.sep):
            return None
        return full

    def do_HEAD(self):
        self.answer(body=False)

    def do_GET(self):
        self.answer(body=True)

    def answer(self, body):
        full = self.resolve()
        if full is None or not os.path.isfile(full) or full.endswith((".gz", ".br")):
            self.send_error(404)
            return
        accepted = [a.split(";")[0].strip() for a in self.headers.get("Accept-Encoding", "").split(",")]
        sent, encoding = full, None
        for name, suffix in (("br", ".br"), ("gzip", ".gz")):
            if name in accepted and os.path.isfile(full + suffix):
                sent, encoding = full + suffix, name
                break
        stat = os.stat(sent)
        modified = email.utils.formatdate(os.stat(full).st_mtime, usegmt=True)
        since = self.headers.get("If-Modified-Since")
        if since == modified:
            self.send_response(304)
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(full)[1], "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Last-Modified", modified)
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        if body:
            with open(sent, "rb") as f:
                while True:
                    chunk = f.read(1 << 16)
                    if not chunk:
                        break
                    self.wfile.write(chunk)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--directory", required=True)
    ap.add_argument("--bind", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=8080)
    args = ap.parse_args()
    Handler.root = os.path.abspath(args.directory)
    server = http.server.ThreadingHTTPServer((args.bind, args.port), Handler)
    server.daemon_threads = True
    host, port = server.server_address[:2]
    print("serving http://%s:%d/" % (host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    sys.exit(0)


if __name__ == "__main__":
    main()
