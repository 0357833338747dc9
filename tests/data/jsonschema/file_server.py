#!/usr/bin/env python3
"""Loopback HTTP server for the schema catalog tests.

Binds 127.0.0.1 on an ephemeral port, prints the port on its first line and
serves the files of the folder given as its argument until it is terminated.
A missing file gives 404.
"""
import http.server
import os
import socketserver
import sys


def main():
    root = os.path.abspath(sys.argv[1])

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=root, **kwargs)

        def log_message(self, *args):
            pass

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True

    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
