"""A stand-in for the panel server's sign-in API over HTTPS on loopback.

    fake_panel.py --dir WORK [--cert good|wrong-host]

Makes a throwaway certificate in WORK with the openssl command (EC P-256, one day;
"good" names localhost and 127.0.0.1, "wrong-host" names another host), listens on
127.0.0.1 on a free port and prints the port. Replies come from WORK/script.json,
read anew at every request: {"/path": [reply, ...]}, each reply taken in turn and
the last one kept. A reply is {"status": 200, "json": value} or {"body": text},
with optional "delay" (seconds before the status line) and "stall" (seconds after
the headers, with half the body sent). Every request is appended to
WORK/requests.jsonl as {method, path, headers (lower-cased names), body} before
it is answered. The server ends by itself after --lifetime seconds.
"""

import argparse
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading
import time


def make_certificate(work, kind):
    key = os.path.join(work, f"{kind}.key")
    cert = os.path.join(work, f"{kind}.pem")
    names = "DNS:localhost,IP:127.0.0.1" if kind == "good" else "DNS:elsewhere.invalid"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                    "-nodes", "-days", "1", "-subj", "/CN=" + ("localhost" if kind == "good" else "elsewhere.invalid"),
                    "-addext", "subjectAltName=" + names, "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return key, cert


class Script:
    def __init__(self, path):
        self.path = path
        self.text = None
        self.queues = {}
        self.lock = threading.Lock()

    def next_reply(self, request_path):
        with self.lock:
            try:
                with open(self.path, encoding="utf-8") as source:
                    text = source.read()
            except OSError:
                text = "{}"
            if text != self.text:
                self.text = text
                self.queues = {path: list(replies) for path, replies in json.loads(text).items()}
            queue = self.queues.get(request_path)
            if not queue:
                return {"status": 404, "json": {"error": "no such path"}}
            return queue.pop(0) if len(queue) > 1 else queue[0]


def handler_for(work, script):
    log_path = os.path.join(work, "requests.jsonl")
    log_lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            entry = {"method": "POST", "path": self.path,
                     "headers": {name.lower(): value for name, value in self.headers.items()},
                     "body": body.decode("utf-8", errors="replace")}
            with log_lock, open(log_path, "a", encoding="utf-8") as log:
                log.write(json.dumps(entry) + "\n")
            reply = script.next_reply(self.path)
            time.sleep(reply.get("delay", 0))
            payload = (json.dumps(reply["json"]) if "json" in reply else reply.get("body", "")).encode()
            self.send_response(reply.get("status", 200))
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(payload)))
            for name, value in reply.get("headers", {}).items():
                self.send_header(name, value)
            self.end_headers()
            if "stall" in reply:
                self.wfile.write(payload[: len(payload) // 2])
                self.wfile.flush()
                time.sleep(reply["stall"])
                self.close_connection = True
                return
            self.wfile.write(payload)

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--cert", default="good", choices=["good", "wrong-host"])
    parser.add_argument("--lifetime", type=float, default=300)
    options = parser.parse_args()
    key, cert = make_certificate(options.dir, options.cert)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler_for(options.dir, Script(
        os.path.join(options.dir, "script.json"))))
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Timer(options.lifetime, lambda: os._exit(0)).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
