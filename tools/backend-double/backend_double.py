#!/usr/bin/env python3
"""The payment back end's double: a JSON-RPC 2.0 server and transaction gateway on loopback HTTPS.

  backend_double.py --cert CERT --key KEY --script RULES.json --record REQUESTS.jsonl
                    [--address 127.0.0.1] [--port 0]

It is the HTTPS double of tools/https-double with answers chosen by JSON-RPC method. RULES.json
is a list of rules; the first that matches a request answers it. A rule matches on
  "rpc"    the request's JSON-RPC "method" (any when left out),
  "path"   the URL path, a shell pattern such as "/api/payment/*" (any when left out),
  "times"  how many requests it answers before it stands aside (no limit when left out),
and answers with
  "result" and/or "error"  wrapped in an answer envelope that echoes the request's "id",
  "body"   a JSON value (or a string sent as it is) instead of an envelope,
  "size"   that many bytes of filler instead,
  "bytes"  Base64 of raw bytes sent instead (a picture for a GET of its "path"), with
           "content_type" (application/octet-stream when left out),
  "drop"   true: the connection is closed without an answer (a lost connection),
  "status" the HTTP status (200), "delay" seconds to wait first.
A request no rule matches gets the JSON-RPC error -32601. Every request is recorded as in the
HTTPS double.
"""

import base64
import fnmatch
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "https-double"))
import https_double  # noqa: E402


def decoded(text):
    try:
        return json.loads(text)
    except ValueError:
        return None


def matches(rule, path, rpc):
    if "rpc" in rule and rule["rpc"] != rpc:
        return False
    return fnmatch.fnmatchcase(path, rule.get("path", "*"))


class BackendHandler(https_double.Handler):
    def answer(self):
        record, rules = self.take_request()
        request = decoded(record["body"])
        rpc = request.get("method") if isinstance(request, dict) else None
        rule = self.choose(rules, record["path"], rpc)
        if rule is None:
            rule = {"error": {"code": -32601, "message": "Method not found"}}
        time.sleep(rule.get("delay", 0))
        if rule.get("drop"):
            self.close_connection = True
            return
        if "bytes" in rule:
            self.reply(rule.get("status", 200), base64.b64decode(rule["bytes"]),
                       rule.get("content_type", "application/octet-stream"))
            return
        self.reply(rule.get("status", 200), self.payload(rule, request))

    def choose(self, rules, path, rpc):
        with self.server.lock:
            used = self.server.__dict__.setdefault("used", {})
            for rule in rules:
                if not matches(rule, path, rpc):
                    continue
                key = json.dumps(rule, sort_keys=True)
                if "times" in rule and used.get(key, 0) >= rule["times"]:
                    continue
                used[key] = used.get(key, 0) + 1
                return rule
        return None

    @staticmethod
    def payload(rule, request):
        if "size" in rule:
            return b"x" * rule["size"]
        if "body" in rule:
            body = rule["body"]
            return (body if isinstance(body, str) else json.dumps(body)).encode("utf-8")
        envelope = {"jsonrpc": "2.0",
                    "id": request.get("id") if isinstance(request, dict) else None}
        for member in ("result", "error"):
            if member in rule:
                envelope[member] = rule[member]
        return json.dumps(envelope).encode("utf-8")


if __name__ == "__main__":
    sys.exit(https_double.main(BackendHandler))
