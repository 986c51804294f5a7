#!/usr/bin/env python3
"""A stand-in helper's HTTP side for the mDNS lab: answers GET /t as a helper does, 404 otherwise.
Usage: http-responder.py ADDRESS PORT. Prints "ready" once it listens."""
import http.server
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/t":
            body, status = b"This is the Reelcast helper (mDNS lab)\n", 200
        else:
            body, status = b"not found\n", 404
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer((sys.argv[1], int(sys.argv[2])), Handler)
print("ready", flush=True)
server.serve_forever()
