#!/usr/bin/env python3
"""A small SMTP server for the mail tests, on loopback.

    smtp_server.py PORT RECORD_FILE [--hang | --stall-data]

Every mail received is appended to RECORD_FILE as one JSON line: the EHLO name, the AUTH
mechanism with user and password (CRAM-MD5: user and digest; null without AUTH), MAIL FROM, the RCPT addresses in
order and the message (Base64 of its bytes, dot-stuffing undone). With --hang a connection
is accepted and never answered; with --stall-data the server answers up to DATA, then reads
nothing more, so that the client's upload stalls. Prints "ready" once listening; ends on SIGTERM.
"""
import base64
import json
import os
import socket
import socketserver
import sys
import threading
import time

PORT = int(sys.argv[1])
RECORD = sys.argv[2]
HANG = "--hang" in sys.argv[3:]
STALL_DATA = "--stall-data" in sys.argv[3:]
record_lock = threading.Lock()


class Handler(socketserver.StreamRequestHandler):
    def setup(self):
        super().setup()
        # The multi-line replies go out line by line: without this each waits for the
        # client's delayed acknowledgement.
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def reply(self, text):
        self.wfile.write(text.encode("ascii") + b"\r\n")
        self.wfile.flush()

    def line(self):
        data = self.rfile.readline()
        if not data:
            raise EOFError
        return data.rstrip(b"\r\n")

    def handle(self):
        if HANG:
            while self.rfile.read(1):
                pass
            return
        mail = None
        auth = None
        ehlo = None
        self.reply("220 loopback ESMTP test")
        try:
            while True:
                cmd = self.line().decode("latin-1")
                verb = cmd.split(" ", 1)[0].upper()
                arg = cmd[len(verb):].strip()
                if verb in ("EHLO", "HELO"):
                    ehlo = arg
                    if verb == "EHLO":
                        self.reply("250-loopback")
                        self.reply("250-AUTH CRAM-MD5 LOGIN PLAIN")
                        self.reply("250 8BITMIME")
                    else:
                        self.reply("250 loopback")
                elif verb == "AUTH":
                    parts = arg.split(" ")
                    mech = parts[0].upper()
                    if mech == "PLAIN":
                        if len(parts) > 1:
                            blob = parts[1]
                        else:
                            self.reply("334 ")
                            blob = self.line().decode("ascii")
                        fields = base64.b64decode(blob).split(b"\0")
                        auth = {"mech": "PLAIN", "user": fields[1].decode("utf-8"),
                                "password": fields[2].decode("utf-8")}
                    elif mech == "LOGIN":
                        if len(parts) > 1:
                            user = base64.b64decode(parts[1])
                        else:
                            self.reply("334 VXNlcm5hbWU6")
                            user = base64.b64decode(self.line())
                        self.reply("334 UGFzc3dvcmQ6")
                        password = base64.b64decode(self.line())
                        auth = {"mech": "LOGIN", "user": user.decode("utf-8"),
                                "password": password.decode("utf-8")}
                    elif mech == "CRAM-MD5":
                        self.reply("334 " + base64.b64encode(b"<1.2@loopback>").decode("ascii"))
                        user, _, digest = base64.b64decode(self.line()).partition(b" ")
                        auth = {"mech": "CRAM-MD5", "user": user.decode("utf-8"),
                                "password": None, "digest": digest.decode("ascii")}
                    else:
                        self.reply("504 mechanism not offered")
                        continue
                    self.reply("235 2.7.0 accepted")
                elif verb == "MAIL":
                    mail = {"ehlo": ehlo, "auth": auth, "from": arg[5:].strip(), "rcpt": []}
                    self.reply("250 ok")
                elif verb == "RCPT":
                    mail["rcpt"].append(arg[3:].strip())
                    self.reply("250 ok")
                elif verb == "DATA":
                    self.reply("354 go on")
                    while STALL_DATA:
                        time.sleep(60)
                    body = bytearray()
                    while True:
                        data = self.rfile.readline()
                        if not data:
                            raise EOFError
                        if data in (b".\r\n", b".\n"):
                            break
                        if data.startswith(b".."):
                            data = data[1:]
                        body += data
                    mail["message"] = base64.b64encode(bytes(body)).decode("ascii")
                    with record_lock, open(RECORD, "a", encoding="utf-8") as f:
                        f.write(json.dumps(mail) + "\n")
                    self.reply("250 queued")
                    mail = None
                elif verb in ("RSET", "NOOP"):
                    self.reply("250 ok")
                elif verb == "QUIT":
                    self.reply("221 bye")
                    return
                else:
                    self.reply("502 not implemented")
        except (EOFError, ConnectionError):
            return


def watch_parent():
    # A test process that dies without stopping the server must not leave it behind.
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


threading.Thread(target=watch_parent, daemon=True).start()


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


with Server(("127.0.0.1", PORT), Handler) as server:
    print("ready", flush=True)
    server.serve_forever()
