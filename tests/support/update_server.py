# A file server on loopback over HTTPS (certificate and key files of the test): serves the
# files below its root, the path's runs of "/" taken as one. "/slow/<name>" sends the file
# in small pieces with pauses, "/reset/<name>" promises the whole file, sends half of it and
# resets the connection; a missing file answers 404. Prints its port first.
import http.server, os, re, socket, ssl, struct, sys, time
root, cert, key = sys.argv[1], sys.argv[2], sys.argv[3]
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def do_GET(self):
        path = re.sub('/+', '/', self.path.split('?')[0])
        mode = ''
        for prefix in ('/slow/', '/reset/'):
            if path.startswith(prefix):
                mode, path = prefix, path[len(prefix) - 1:]
        name = os.path.join(root, path.lstrip('/'))
        if not os.path.isfile(name):
            self.send_response(404)
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        data = open(name, 'rb').read()
        self.send_response(200)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        if mode == '/reset/':
            self.wfile.write(data[:len(data) // 2])
            self.wfile.flush()
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack('ii', 1, 0))
            self.close_connection = True
            return
        if mode == '/slow/':
            for i in range(0, len(data), 4096):
                self.wfile.write(data[i:i + 4096])
                self.wfile.flush()
                time.sleep(0.05)
            return
        self.wfile.write(data)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
