#!/usr/bin/env python3
"""Loopback HTTP(S) server for the request tests.

Binds 127.0.0.1 on an ephemeral port, prints the port on its first line and
serves until it is terminated. Paths:
  /ok                      200 "hello"
  /status/<n>              status n with a small HTML page
  /redirect/<n>?to=<url>   status n (301, 302, 303, 307, 308) to <url>
  /loop                    302 to itself
  /bytes/<n>[?prefix=hex]  200 with n bytes ('a'), the first ones replaced by prefix
  /endless                 200 without a length, streaming until the client leaves
  /slow                    200 whose body never comes
  /auth                    200 with the Authorization header received (or "none")
  /agent                   200 with the User-Agent header received
  /headers                 200 with the request's header lines as received
  /bigheaders              200 with about 60 KB of headers
  /gzip                    200 "compressed hello", gzip-encoded
  /echo                    200 "<method>:<body>"
  /reply/<n>?body=<text>   status n with the body text (may be empty)
  /files/<path>            200 with the file <path> of the --files folder, else 404
Options: --tls CERT KEY serves https; --files DIR names the folder of /files;
--port N binds that port instead of an ephemeral one;
--record prints "<method> <path>" of every request on its own line after the
port, before the request is answered.
"""
import gzip
import http.server
import os
import socketserver
import ssl
import sys
import time
import urllib.parse

FILES_ROOT = None
RECORD = False


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def handle_any(self):
        if RECORD:
            sys.stdout.write("%s %s\n" % (self.command, self.path))
            sys.stdout.flush()
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        parts = [p for p in url.path.split("/") if p]
        length = int(self.headers.get("Content-Length") or 0)
        request_body = self.rfile.read(length) if length else b""
        if not parts:
            return self.send_body(404, b"<html>not found</html>")
        head = parts[0]
        if head == "ok":
            return self.send_body(200, b"hello", [("Content-Type", "text/plain")])
        if head == "status":
            return self.send_body(int(parts[1]), b"<html><body>error page</body></html>",
                                  [("Content-Type", "text/html")])
        if head == "redirect":
            return self.send_body(int(parts[1]), b"moved", [("Location", query["to"][0])])
        if head == "loop":
            return self.send_body(302, b"", [("Location", "/loop")])
        if head == "bytes":
            n = int(parts[1])
            prefix = bytes.fromhex(query.get("prefix", [""])[0])
            body = (prefix + b"a" * n)[:n]
            return self.send_body(200, body)
        if head == "endless":
            self.send_response(200)
            self.end_headers()
            chunk = b"x" * 65536
            try:
                while True:
                    self.wfile.write(chunk)
            except OSError:
                return
        if head == "slow":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.flush()
            time.sleep(30)
            return
        if head == "auth":
            return self.send_body(200, (self.headers.get("Authorization") or "none").encode())
        if head == "agent":
            return self.send_body(200, (self.headers.get("User-Agent") or "").encode())
        if head == "headers":
            return self.send_body(200, str(self.headers).encode())
        if head == "bigheaders":
            extra = [("X-Filler-%d" % i, "v" * 100) for i in range(600)]
            return self.send_body(200, b"big", extra)
        if head == "gzip":
            return self.send_body(200, gzip.compress(b"compressed hello"),
                                  [("Content-Encoding", "gzip")])
        if head == "bomb":
            # A small gzip body that decodes to many megabytes.
            n = int(parts[1]) * 1000000
            return self.send_body(200, gzip.compress(b" " * n, 9),
                                  [("Content-Encoding", "gzip")])
        if head == "reply":
            body = query.get("body", [""])[0].encode()
            return self.send_body(int(parts[1]), body, [("Content-Type", "application/json")])
        if head == "echo":
            return self.send_body(200, self.command.encode() + b":" + request_body)
        if head == "files" and FILES_ROOT:
            path = os.path.realpath(os.path.join(FILES_ROOT, *parts[1:]))
            if path.startswith(FILES_ROOT + os.sep) and os.path.isfile(path):
                with open(path, "rb") as f:
                    return self.send_body(200, f.read())
        return self.send_body(404, b"<html>not found</html>")

    do_GET = do_POST = do_PUT = do_HEAD = do_DELETE = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    global FILES_ROOT, RECORD
    args = sys.argv[1:]
    port = 0
    if "--port" in args:
        at = args.index("--port")
        port = int(args[at + 1])
        del args[at:at + 2]
    server = Server(("127.0.0.1", port), Handler)
    if "--record" in args:
        RECORD = True
        args.remove("--record")
    if len(args) >= 2 and args[0] == "--files":
        FILES_ROOT = os.path.realpath(args[1])
        args = args[2:]
    if len(args) >= 3 and args[0] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args[1], args[2])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
