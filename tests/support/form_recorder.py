# A form server on loopback: records each POST as one JSON line (path, content type and the
# fields as it decodes them) in the file of its first argument and answers the text of its
# second. Prints its port first.
import http.server, json, sys, urllib.parse
log_path, answer = sys.argv[1], sys.argv[2].encode('ascii')
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        fields = urllib.parse.parse_qsl(body.decode('ascii'), keep_blank_values=True,
                                        encoding='utf-8', errors='strict')
        with open(log_path, 'a') as log:
            log.write(json.dumps({'path': self.path, 'type': self.headers.get('Content-Type'),
                                  'fields': fields}) + '\n')
        self.send_response(200)
        self.send_header('Content-Length', str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
