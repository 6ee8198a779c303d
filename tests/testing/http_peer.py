"""HTTP test peer: serves the routes the HTTP client tests read, on 127.0.0.1.

Run by /usr/bin/python3. Binds port 0 and prints the port as its first line.
  --tls CERT KEY   serve HTTPS with that certificate chain and key
Routes (GET unless said):
  /length            body with Content-Length
  /chunked           two chunks and the zero chunk
  /close             no length: the body ends when the server closes
  /redirect-absolute 302 to the absolute URL of /length
  /redirect-relative 302 to "/length"
  /redirect-https    302 to https://127.0.0.1:<port>/length (for the TLS peer)
  /redirect-http     302 to http://127.0.0.1:<port>/length
  /loop              302 to itself
  /missing           404 Not Found
  /head              200 whose body is the request line and header lines received
  /big?size=N[&chunked=1]  N bytes of "x" (1 MiB chunks when chunked)
  POST /form         100 Continue, then 200 echoing the form body
  POST /at-once      200 at once, no 100
  POST /post-redirect  100, then 302 to /form
  /raw/NAME          the bytes of RAW[NAME] as they are, then close
  /silence           accepts the request and never answers
  /endless-head      a head that never ends
"""
import ssl
import sys
import time
import urllib.parse

sys.dont_write_bytecode = True  # the shared module stays out of the source tree
import peer_server  # noqa: E402

RAW = {
    "half-head": b"HTTP/1.1 200 OK\r\nContent-Le",
    "bad-status": b"SMTP/1.0 220 ready\r\n\r\n",
    "no-reason": b"HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok",
    "short-length": b"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd",
    "long-length": b"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcdEXTRA",
    "bad-length": b"HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\nabcdabcdabcd",
    "negative-length": b"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nabcd",
    "two-lengths": b"HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\nabcde",
    "lower-case-names": b"HTTP/1.1 200 OK\r\ncontent-length:4\r\n\r\nabcdEXTRA",
    "tight-chunked": b"HTTP/1.1 200 OK\r\ntransfer-encoding:Chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
    "chunk-star": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n*\r\nabc\r\n0\r\n\r\n",
    "chunk-empty-line": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\nabc\r\n0\r\n\r\n",
    "chunk-wraps": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100000000\r\nabc\r\n",
    "chunk-extension": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n0\r\n\r\n",
    "chunk-huge": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7fffffff\r\nabc",
    "chunk-no-line-end": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcXY0\r\n\r\n",
    "chunk-cut": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n",
    "chunk-cut-data": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc",
    "chunk-long-line": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + b"0" * 4096,
    "no-location": b"HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n",
    "moved-301": b"HTTP/1.1 301 Moved Permanently\r\nLocation: /length\r\n\r\n",
    "many-interim": b"HTTP/1.1 102 Processing\r\n\r\n" * 11 + b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
    "some-interim": b"HTTP/1.1 102 Processing\r\n\r\n" * 3 + b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
}

BIG = b""


class Handler(peer_server.QuietHandler):
    def redirect(self, location):
        self.answer(302, b"", [("Location", location)])

    def handle_expect_100(self):
        if self.path == "/at-once":
            return True
        return super().handle_expect_100()

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        port = self.server.server_address[1]
        if path == "/length":
            self.answer(200, b"the body by length")
        elif path == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.write(b"5\r\nfirst\r\nA\r\n and more!\r\n0\r\n\r\n")
        elif path == "/close":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"until the close")
            self.close_connection = True
        elif path == "/redirect-absolute":
            self.redirect(self.base() + "/length")
        elif path == "/redirect-relative":
            self.redirect("/length")
        elif path == "/redirect-https":
            self.redirect("https://127.0.0.1:%d/length" % port)
        elif path == "/redirect-http":
            self.redirect("http://127.0.0.1:%d/length" % port)
        elif path == "/redirect-bare-lf":
            self.send_response(302)
            self.flush_headers()
            self.wfile.write(b"Location: /length\nX-Injected: 1\r\nContent-Length: 0\r\n\r\n")
        elif path == "/loop":
            self.redirect("/loop")
        elif path == "/missing":
            self.answer(404, b"no such thing")
        elif path == "/form":
            self.answer(200, b"GET of the form")
        elif path == "/head":
            lines = [self.requestline] + ["%s: %s" % item for item in self.headers.items()]
            self.answer(200, ("\r\n".join(lines) + "\r\n").encode("latin-1"))
        elif path == "/big":
            self.big(urllib.parse.parse_qs(url.query))
        elif path.startswith("/raw/"):
            self.wfile.write(RAW[path[5:]])
            self.close_connection = True
        elif path == "/silence":
            time.sleep(60)
        elif path == "/endless-head":
            self.wfile.write(b"HTTP/1.1 200 OK\r\n")
            try:
                while True:
                    self.wfile.write(b"X-Filler: " + b"a" * 1000 + b"\r\n")
            except OSError:
                pass
            self.close_connection = True
        else:
            self.answer(404, b"unknown route")

    def big(self, query):
        size = int(query["size"][0])
        piece = 1 << 20
        global BIG
        if len(BIG) < piece:
            BIG = b"x" * piece
        self.send_response(200)
        chunked = "chunked" in query
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        left = size
        while left > 0:
            part = min(left, piece)
            if chunked:
                self.wfile.write(b"%x\r\n" % part + BIG[:part] + b"\r\n")
            else:
                self.wfile.write(BIG[:part])
            left -= part
        if chunked:
            self.wfile.write(b"0\r\n\r\n")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        if self.path == "/at-once":
            self.answer(200, b"no continue")
            self.close_connection = True
            return
        body = self.rfile.read(length)
        if self.path == "/form":
            self.answer(200, b"form: " + body + b" to " + self.headers.get("Host", "").encode())
        elif self.path == "/post-redirect":
            self.redirect("/form")
        else:
            self.answer(404, b"unknown route")


def main():
    server = peer_server.Server(("127.0.0.1", 0), Handler)
    if len(sys.argv) >= 4 and sys.argv[1] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
        server.tls = True
    peer_server.serve(server)


if __name__ == "__main__":
    main()
