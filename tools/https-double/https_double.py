#!/usr/bin/env python3
"""A scriptable HTTPS server on loopback that stands in for a web service in tests.

It answers each request from a script of rules and writes down every request it receives.

  https_double.py --cert CERT --key KEY --script RULES.json --record REQUESTS.jsonl
                  [--address 127.0.0.1] [--port 0]

RULES.json is a list of {"method", "path", "status", "body", "delay", "size", "base64"}: the first
rule whose method and path match answers (path without the query). "body" is a JSON value sent as
JSON (or a string sent as it is); "size" sends that many bytes of filler instead; "base64" sends
the bytes it encodes (pictures and other binary replies); "delay" waits
that many seconds first; "hold": NAME keeps the answer back until the test releases NAME (a file
"released-NAME" beside RULES.json), so a test can act while a request is surely in flight.
Unmatched requests get 404. Each request is appended to the record
file as one JSON line: method, path, query (decoded pairs), headers, body. The chosen port is
printed as "listening on PORT" once the server is ready.
"""

import argparse
import base64
import http.server
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse


def load_rules(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        self.answer()

    def do_POST(self):
        self.answer()

    def answer(self):
        record, rules = self.take_request()
        rule = next((r for r in rules
                     if r.get("method", self.command) == self.command and r["path"] == record["path"]),
                    None)
        if rule is None:
            self.reply(404, b"")
            return
        wait_until_released(self.server.script, rule)
        time.sleep(rule.get("delay", 0))
        if "size" in rule:
            payload = b"x" * rule["size"]
        elif "base64" in rule:
            payload = base64.b64decode(rule["base64"])
        elif isinstance(rule.get("body"), str):
            payload = rule["body"].encode("utf-8")
        else:
            payload = json.dumps(rule.get("body", {})).encode("utf-8")
        self.reply(rule.get("status", 200), payload)

    def take_request(self):
        """Reads the request, appends it to the record file and returns it with the rules."""
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        url = urllib.parse.urlsplit(self.path)
        record = {
            "method": self.command,
            "path": url.path,
            "query": urllib.parse.parse_qsl(url.query, keep_blank_values=True),
            "rawQuery": url.query,
            "headers": {k: v for k, v in self.headers.items()},
            "body": body,
        }
        with self.server.lock:
            with append_private(self.server.record) as f:
                f.write(json.dumps(record) + "\n")
            rules = load_rules(self.server.script)
        return record, rules

    def reply(self, status, payload, content_type="application/json"):
        try:
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            self.wfile.write(payload)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


def wait_until_released(script, rule, seconds=60):
    """Holds a rule's answer until the test has released its "hold" name, or a minute has passed."""
    name = rule.get("hold")
    if name is None:
        return
    released = os.path.join(os.path.dirname(script), "released-" + name)
    deadline = time.monotonic() + seconds
    while not os.path.exists(released) and time.monotonic() < deadline:
        time.sleep(0.01)


def watch_parent(parent):
    """Ends the server when the test that started it has gone, whatever way it went."""
    def watch():
        while os.getppid() == parent:
            time.sleep(1)
        os._exit(0)
    threading.Thread(target=watch, daemon=True).start()


def keep_private(path):
    """Records hold what clients send (API keys, access tokens): for the owner alone."""
    os.close(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600))
    os.chmod(path, 0o600)


def append_private(path):
    """Opens a record for appending, made for the owner alone when it is new."""
    keep_private(path)
    return open(path, "a", encoding="utf-8")


def main(handler=Handler):
    """Serves with `handler`; doubles that build on this one pass their own subclass."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    keep_private(args.record)

    server = http.server.ThreadingHTTPServer((args.address, args.port), handler)
    server.daemon_threads = True
    server.lock = threading.Lock()
    server.script = args.script
    server.record = args.record
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    watch_parent(os.getppid())
    print("listening on %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
