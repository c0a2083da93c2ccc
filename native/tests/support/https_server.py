# A small HTTPS server on 127.0.0.1 for the updater's tests. Serves the files
# of a folder; "/nocontent" answers 204, "/to-http/<name>" redirects to plain
# http, "/nolength/<name>" sends a file without Content-Length. Every request
# path is appended to <folder>/requests.log. Prints its port, then serves.
import http.server, os, ssl, sys

cert, key, root = sys.argv[1], sys.argv[2], sys.argv[3]

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    def log_message(self, *args):
        pass
    def do_GET(self):
        with open(os.path.join(root, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        if self.path == "/nocontent":
            self.send_response(204); self.end_headers(); return
        if self.path.startswith("/to-http/"):
            self.send_response(302)
            self.send_header("Location", "http://127.0.0.1:%d/%s" % (self.server.server_port, self.path[9:]))
            self.end_headers(); return
        name = self.path.split("/")[-1]
        path = os.path.join(root, name)
        if not name or not os.path.isfile(path):
            self.send_response(404); self.end_headers(); return
        data = open(path, "rb").read()
        self.send_response(200)
        if not self.path.startswith("/nolength/"):
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        for i in range(0, len(data), 4096):
            self.wfile.write(data[i:i + 4096]); self.wfile.flush()

class Server(http.server.ThreadingHTTPServer):
    request_queue_size = 64

server = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
sys.stdout.write("%d\n" % server.server_port)
sys.stdout.flush()
server.serve_forever()
