#!/usr/bin/env python3
"""A small HTTPS server for the link-preview client tests.

Usage: tls_server.py CERTIFICATE KEY

Listens on a free port of 127.0.0.1, prints the port on one line, and answers each GET by the last
element of its path:
  ECHO-1    200 with a Jira issue reply that carries the request back: the Authorization header as
            the summary, the Accept header as the status name, the path with its query as the
            issue type, and the User-Agent header as the project key.
  MOVED-1   302 to the ECHO-1 lookup of the same site.
  SILENT-1  reads the request and sends nothing for ten seconds.
  SLOW-1    200 with a Jira issue reply after nine seconds.
  LONG-1    200 with a body of 4096 bytes and its Content-Length; LONG-2 the same without a length.
  otherwise 404.
It runs until it is stopped.
"""
import json
import ssl
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        name = self.path.split("?", 1)[0].rsplit("/", 1)[-1]
        if name == "ECHO-1":
            echo = {
                "key": name,
                "fields": {
                    "summary": self.headers.get("Authorization", ""),
                    "status": {"name": self.headers.get("Accept", "")},
                    "issuetype": {"name": self.path},
                    "project": {"key": self.headers.get("User-Agent", "")},
                },
            }
            self.reply(200, json.dumps(echo).encode())
        elif name == "MOVED-1":
            self.send_response(302)
            self.send_header("Location", "https://acme.atlassian.net" + self.path.replace(name, "ECHO-1"))
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif name == "SILENT-1":
            time.sleep(10)
        elif name == "SLOW-1":
            time.sleep(9)
            slow = {"key": name, "fields": {"summary": "Slow", "status": {"name": "Open"},
                                            "issuetype": {"name": "Task"},
                                            "project": {"key": "SLOW"}}}
            self.reply(200, json.dumps(slow).encode())
        elif name == "LONG-1":
            self.reply(200, b"x" * 4096)
        elif name == "LONG-2":
            self.send_response(200)
            self.end_headers()
            self.wfile.write(b"x" * 4096)
        else:
            self.reply(404, b"{}")

    def reply(self, status, body):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64  # many lookups may connect at once

    def handle_error(self, request, client_address):
        pass  # a client that refuses the certificate is an expected outcome


def main():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server = Server(("127.0.0.1", 0), Handler)
    # The handshake happens in each request's own thread, so a slow client holds up no other.
    server.socket = context.wrap_socket(server.socket, server_side=True,
                                        do_handshake_on_connect=False)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
