#!/usr/bin/env python3
"""A stand-in for the hosted chat service on loopback.

Arguments: script file, log file, certificate, key ("-" for plain http). Prints its port.
The script is JSON read at every request: {path: [{"status", "body", "delay"}, ...]}; the first
reply of a path is used up unless it is the last. Every request is appended to the log as one
JSON line with its method, path, headers and body.
"""
import http.server
import json
import socketserver
import ssl
import sys
import threading
import time

script_path, log_path, cert, key = sys.argv[1:5]
lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _serve(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        path = self.path.split("?")[0]
        with lock:
            with open(log_path, "a", encoding="utf-8") as log:
                log.write(json.dumps({"method": self.command, "path": path,
                                      "headers": {k: v for k, v in self.headers.items()},
                                      "body": body}) + "\n")
            try:
                with open(script_path, encoding="utf-8") as f:
                    script = json.load(f)
            except (OSError, ValueError):
                script = {}
            replies = script.get(path) or [{"status": 404, "body": "{}"}]
            reply = replies[0]
            if len(replies) > 1:
                script[path] = replies[1:]
                with open(script_path, "w", encoding="utf-8") as f:
                    json.dump(script, f)
        time.sleep(float(reply.get("delay", 0)))
        data = reply.get("body", "").encode("utf-8")
        try:
            self.send_response(int(reply.get("status", 200)))
            self.send_header("Content-Type", reply.get("type", "application/json"))
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
        except OSError:
            pass

    do_POST = _serve
    do_GET = _serve


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", 0), Handler)
if cert != "-":
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
