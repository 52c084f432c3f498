#!/usr/bin/python3
"""The FTP server of the transfer tests, on loopback.

    ftp_server.py PORT ROOT USER PASSWORD

One user whose start folder is ROOT, with every right. Prints "ready" once listening;
ends on SIGTERM. Needs Debian's python3-pyftpdlib.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

PORT = int(sys.argv[1])
ROOT, USER, PASSWORD = sys.argv[2], sys.argv[3], sys.argv[4]

logging.basicConfig(level=logging.ERROR)
authorizer = DummyAuthorizer()
authorizer.add_user(USER, PASSWORD, ROOT, perm="elradfmwMT")
handler = FTPHandler
handler.authorizer = authorizer
# A refused login answers at once: the tests try wrong passwords.
handler.auth_failed_timeout = 0
server = FTPServer(("127.0.0.1", PORT), handler)
print("ready", flush=True)
try:
    server.serve_forever()
except (KeyboardInterrupt, OSError):
    pass
