#!/usr/bin/env python3
"""Local HTTP(S) server for the web request tests: binds 127.0.0.1 on a free port, prints the port on
its first line, and serves scripted answers until it is killed.

Usage: web_fixture_server.py <folder> [--tls CERT KEY] [--proxy]

Paths:
  /bytes/<n>               200, n bytes of a pattern, with Content-Length
  /nolength/<n>            200, n bytes, no Content-Length (the connection closes)
  /falselength/<n>/<claim> 200, Content-Length <claim> but n bytes
  /status/<code>           that status with a short body
  /echo                    the request line, the headers in arrival order and the body, as text
  /form                    the posted form as a form reader reads it: "type <content type>", then a
                           line per field ("field <name>=<value>") or file ("file <name> <file name>
                           <type> <bytes in hex>"), in order
  /file/<name>?chunk=C&delay=MS  a file of <folder> in chunks of C bytes, MS milliseconds apart
  /redirect?to=<url>       302 to <url>
  /chain/<n>               302 to /chain/<n-1>; /chain/0 answers "end"
  /stall                   headers announcing 60 bytes, then none until the client leaves (a
                           minute at most)
With --proxy every request (absolute URLs included) is answered with "proxied <target>".
"""
import http.server
import os
import select
import socketserver
import ssl
import sys
import time
import urllib.parse


def pattern(n):
    return bytes((i * 7 + 3) & 0xFF for i in range(n))


def read_form(content_type, body):
    kind, _, parameters = content_type.partition(";")
    lines = ["type " + kind.strip()]
    if kind.strip() == "application/x-www-form-urlencoded":
        for name, value in urllib.parse.parse_qsl(body.decode("ascii"), keep_blank_values=True, strict_parsing=True):
            lines.append("field %s=%s" % (name, value))
    elif kind.strip() == "multipart/form-data":
        boundary = parameters.strip()
        if not boundary.startswith("boundary="):
            return lines + ["no boundary"]
        boundary = boundary[len("boundary="):].strip('"').encode("ascii")
        parts = body.split(b"--" + boundary)
        if parts[0] != b"" or parts[-1] != b"--\r\n":
            return lines + ["malformed"]
        for part in parts[1:-1]:
            head, _, value = part[2:-2].partition(b"\r\n\r\n")
            fields = dict(line.split(": ", 1) for line in head.decode("utf-8").split("\r\n"))
            disposition = dict(item.strip().split("=", 1) for item in fields["Content-disposition"].split(";")[1:])
            name = disposition["name"].strip('"')
            if "filename" in disposition:
                lines.append("file %s %s %s %s" % (name, disposition["filename"].strip('"'), fields["Content-Type"],
                                                   value.hex()))
            else:
                lines.append("field %s=%s" % (name, value.decode("utf-8")))
    return lines


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    folder = "."
    proxy = False

    def log_message(self, *args):
        pass

    def send_body(self, status, body, length=None, headers=()):
        self.send_response(status)
        if length is not None:
            self.send_header("Content-Length", str(length))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        self.do_GET()

    def do_GET(self):
        if self.proxy:
            body = ("proxied " + self.path).encode()
            return self.send_body(200, body, len(body))
        parsed = urllib.parse.urlparse(self.path)
        parts = parsed.path.strip("/").split("/")
        query = urllib.parse.parse_qs(parsed.query)
        kind = parts[0]
        if kind == "bytes":
            body = pattern(int(parts[1]))
            return self.send_body(200, body, len(body))
        if kind == "nolength":
            return self.send_body(200, pattern(int(parts[1])))
        if kind == "falselength":
            return self.send_body(200, pattern(int(parts[1])), int(parts[2]))
        if kind == "status":
            body = b"status page"
            return self.send_body(int(parts[1]), body, len(body))
        if kind == "echo":
            length = int(self.headers.get("Content-Length", "0"))
            received = self.rfile.read(length) if length > 0 else b""
            lines = [self.requestline] + ["%s: %s" % item for item in self.headers.items()]
            body = ("\n".join(lines) + "\n\n").encode() + received
            return self.send_body(200, body, len(body))
        if kind == "form":
            length = int(self.headers.get("Content-Length", "0"))
            body = "\n".join(read_form(self.headers.get("Content-Type", ""), self.rfile.read(length)))
            return self.send_body(200, body.encode(), len(body.encode()))
        if kind == "file":
            with open(os.path.join(self.folder, os.path.basename(parts[1])), "rb") as f:
                data = f.read()
            chunk = int(query.get("chunk", ["65536"])[0])
            delay = int(query.get("delay", ["0"])[0]) / 1000.0
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            for start in range(0, len(data), chunk):
                self.wfile.write(data[start:start + chunk])
                self.wfile.flush()
                time.sleep(delay)
            return
        if kind == "redirect":
            return self.send_body(302, b"", 0, [("Location", query["to"][0])])
        if kind == "chain":
            left = int(parts[1])
            if left == 0:
                return self.send_body(200, b"end", 3)
            return self.send_body(302, b"", 0, [("Location", "/chain/%d" % (left - 1))])
        if kind == "stall":
            self.send_response(200)
            self.send_header("Content-Length", "60")
            self.end_headers()
            self.wfile.flush()
            # The client sends nothing more: readable means it closed the connection.
            select.select([self.connection], [], [], 60)
            return
        self.send_body(404, b"unknown", 7)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    args = sys.argv[1:]
    Handler.folder = args[0]
    Handler.proxy = "--proxy" in args
    server = Server(("127.0.0.1", 0), Handler)
    if "--tls" in args:
        at = args.index("--tls")
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args[at + 1], args[at + 2])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
