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
  "status" the HTTP status (200), "delay" seconds to wait first, "hold" a name the test
           releases before the answer goes (as in the HTTPS double).
A request no rule matches gets the JSON-RPC error -32601. Every request is recorded as in the
HTTPS double.

A rule {"catalogue": {...}} makes the double serve the catalogue calls from a catalogue of its
own (see catalogue.py): a catalogue call no other rule takes is answered from it. A rule with
"serve": true lets the catalogue answer the calls it matches and then applies its own "delay",
"drop" or "status": {"rpc": "createShelf", "serve": true, "drop": true, "times": 1} makes the
shelf and loses the answer, as a connection that breaks after the back end confirmed.

A "log" call (the readers' link-quality report) that no rule takes is answered "ok" and recorded
with its identifier in RECORD.log (see quality_log.py).
Rules {"firmware_update": {...}} and {"merchant": {...}} serve the reader set-up calls (see
reader_setup.py): firmware answers and files, and the merchant's settings writes.
A rule {"receipts": {...}} makes the double answer "requestReceipt" and "merchantTutorialUpdate"
itself, checking their parameters (see receipts.py).

A rule {"run": {"name": NAME, "transaction_id": ID, "steps": [STEP, ...]}} is a scripted transaction-gateway
run: while steps remain, every request to "/api/checkout/*" or "/api/payment/*" is taken by the
next step, checked against it and answered by it (with "result", "error", "body", "status" or
"drop" as a rule). A step names what it expects:
  "path", "rpc"      the URL path and the JSON-RPC method,
  "params"           named parameters that must have exactly these values,
  "absent"           names of parameters that must not be sent,
  "reader_keys"      the exact set of keys of the "reader" parameter,
  "responses"        the reader's answer entries under "reader"."responses", one descriptor each:
                     {"ok": bool} and, for a successful DEZ+ answer, "module" and "command" of its
                     general header's payload or "protected": true; for an answer of the audio
                     reader "emv_cid", the CID of the EMV message it carries.
Every request must be a POST with the run's "X-Transaction-Id" (any non-empty one when the run
names none). A request that differs from its step is answered with the JSON-RPC error -32602, so
the client takes the error path. Each step taken is written to RECORD.gateway as one JSON line:
{"run": NAME, "step", "path", "rpc", "problems": [texts]}. A run is played once per server:
give each run a name of its own. A run with "repeat": true is played again from its first step
whenever a request matches that step's path and method (a new checkout), however far the last
one got: a till that takes one payment after another meets it every time.
The texts of a step's "result" may name the run's checkout as a gateway knows it: "{amount}" and
"{currency}" become the "amount" and "affiliate"."currency" the till sent in the run's
"checkout" call, and "{price}" the two written as the till writes money: the currency's sign
before the amount ("€12.50"), or its code and a space when it has no sign of its own.

A rule {"rpc": "uploadIdImage", "upload": {...}} checks identity picture uploads and answers
their references (see signup_uploads.py).
"""

import base64
import fnmatch
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "https-double"))
import https_double  # noqa: E402
import catalogue  # noqa: E402
import signup_uploads  # noqa: E402
import quality_log  # noqa: E402
import reader_setup  # noqa: E402
import receipts  # noqa: E402


def decoded(text):
    try:
        return json.loads(text)
    except ValueError:
        return None


def matches(rule, path, rpc):
    if "rpc" in rule and rule["rpc"] != rpc:
        return False
    return fnmatch.fnmatchcase(path, rule.get("path", "*"))


GATEWAY_PATHS = ("/api/checkout/*", "/api/payment/*")


CURRENCY_SIGNS = {"EUR": "€"}


def sale_of(params):
    """The amount and currency of a checkout call's parameters, as a gateway's screens name them."""
    params = params if isinstance(params, dict) else {}
    affiliate = params.get("affiliate") if isinstance(params.get("affiliate"), dict) else {}
    amount = str(params.get("amount", ""))
    currency = str(affiliate.get("currency", ""))
    return {"{amount}": amount,
            "{currency}": currency,
            "{price}": CURRENCY_SIGNS.get(currency, currency + " ") + amount}


def filled(value, sale):
    """`value` with the sale's names in its texts replaced by the sale's values."""
    if isinstance(value, str):
        for name, text in sale.items():
            value = value.replace(name, text)
        return value
    if isinstance(value, list):
        return [filled(item, sale) for item in value]
    if isinstance(value, dict):
        return {k: filled(v, sale) for k, v in value.items()}
    return value


def starts_again(run, record, request):
    """Whether `request` opens a repeating run anew: it is the run's first step."""
    steps = run.get("steps") or []
    if not run.get("repeat") or not steps or not isinstance(request, dict):
        return False
    first = steps[0]
    return first.get("path") == record["path"] and first.get("rpc") == request.get("method")


def read_generation(script):
    """The number the test driver writes beside the rules each time it sets them."""
    try:
        with open(os.path.join(os.path.dirname(script), "rules.generation"), encoding="utf-8") as f:
            return f.read().strip()
    except OSError:
        return ""


def answer_problems(entry, descriptor):
    """What is wrong with one of the reader's answer entries."""
    if not isinstance(entry, dict):
        return ["answer entry is not an object"]
    if entry.get("is_successful") is not descriptor.get("ok", True):
        return ["answer entry success is %r" % entry.get("is_successful")]
    if not descriptor.get("ok", True):
        return [] if isinstance(entry.get("error"), int) else ["failed entry has no error code"]
    try:
        message = base64.b64decode(entry.get("response", ""), validate=True)
    except (ValueError, TypeError):
        return ["answer is not Base64"]
    if "emv_cid" in descriptor:
        return emv_problems(message, descriptor["emv_cid"])
    return dez_problems(message, descriptor)


def emv_problems(message, cid):
    if len(message) < 3 or ((message[0] & 0x3F) << 8 | message[1]) != len(message) - 2:
        return ["EMV answer is malformed"]
    return [] if message[2] == cid else ["EMV answer has CID %d" % message[2]]


def dez_problems(message, descriptor):
    """A DEZ+ answer with its general header: header word, sequence number, payload."""
    if len(message) < 3:
        return ["DEZ+ answer is too short"]
    protected = bool(message[0] & 0x80)
    length = (message[0] & 0x3F) << 8 | message[1]
    if protected != descriptor.get("protected", False):
        return ["DEZ+ answer protected flag is %r" % protected]
    if protected:
        return [] if len(message) == length + 8 else ["protected DEZ+ answer length is wrong"]
    if len(message) != length + 3 or length < 4:
        return ["DEZ+ answer length is wrong"]
    if [message[3], message[4]] != [descriptor.get("module"), descriptor.get("command")]:
        return ["DEZ+ answer is to %d/%d" % (message[3], message[4])]
    return []


def step_problems(step, run, record, request):
    problems = []
    expected_id = run.get("transaction_id")
    sent_id = record["headers"].get("X-Transaction-Id", "")
    if record["method"] != "POST":
        problems.append("HTTP method %s" % record["method"])
    if not sent_id or (expected_id is not None and sent_id != expected_id):
        problems.append("X-Transaction-Id %r" % sent_id)
    if record["path"] != step.get("path"):
        problems.append("path %s" % record["path"])
    rpc = request.get("method") if isinstance(request, dict) else None
    if rpc != step.get("rpc"):
        problems.append("method %r" % rpc)
    params = request.get("params") if isinstance(request, dict) else None
    if not isinstance(params, dict):
        return problems + ["parameters are not named"]
    for name, value in step.get("params", {}).items():
        if params.get(name) != value:
            problems.append("%s is %r" % (name, params.get(name)))
    problems += ["%s was sent" % name for name in step.get("absent", []) if name in params]
    return problems + reader_problems(step, params.get("reader"))


def reader_problems(step, reader):
    if "reader_keys" not in step and "responses" not in step:
        return []
    if not isinstance(reader, dict):
        return ["reader is missing"]
    problems = []
    if "reader_keys" in step and sorted(reader) != sorted(step["reader_keys"]):
        problems.append("reader keys %s" % sorted(reader))
    if "responses" in step:
        entries = reader.get("responses")
        if not isinstance(entries, list) or len(entries) != len(step["responses"]):
            return problems + ["reader responses %r" % entries]
        for index, (entry, descriptor) in enumerate(zip(entries, step["responses"])):
            problems += ["response %d: %s" % (index, p) for p in answer_problems(entry, descriptor)]
    return problems


class BackendHandler(https_double.Handler):
    def answer(self):
        record, rules = self.take_request()
        request = decoded(record["body"])
        rpc = request.get("method") if isinstance(request, dict) else None
        rule = self.run_step(rules, record, request)
        if rule is None:
            rule = self.choose(rules, record["path"], rpc)
        if rule is None:
            rule = reader_setup.answer(self.server, rules, record, request)
        if rule is None or rule.get("serve"):
            rule = self.served(rules, record["path"], request, rule)
        if rule is not None and isinstance(rule.get("upload"), dict):
            rule = signup_uploads.answer(rule, request, self.server.record,
                                         read_generation(self.server.script))
        if rule is None:
            rule = quality_log.answered(self.server.record, rpc, request)
        if rule is None:
            rule = receipts.answer(self.server, rules, record["path"], request)
        if rule is None:
            rule = {"error": {"code": -32601, "message": "Method not found"}}
        https_double.wait_until_released(self.server.script, rule)
        time.sleep(rule.get("delay", 0))
        if rule.get("drop"):
            self.close_connection = True
            return
        if "bytes" in rule:
            self.reply(rule.get("status", 200), base64.b64decode(rule["bytes"]),
                       rule.get("content_type", "application/octet-stream"))
            return
        self.reply(rule.get("status", 200), self.payload(rule, request))

    def run_step(self, rules, record, request):
        """The next step of a scripted gateway run, checked; none outside a run."""
        if not any(fnmatch.fnmatchcase(record["path"], p) for p in GATEWAY_PATHS):
            return None
        with self.server.lock:
            taken = self.server.__dict__.setdefault("steps_taken", {})
            for rule in rules:
                run = rule.get("run")
                key = json.dumps(run, sort_keys=True)
                if not isinstance(run, dict):
                    continue
                if starts_again(run, record, request):
                    taken[key] = 0
                if taken.get(key, 0) >= len(run.get("steps", [])):
                    continue
                index = taken.get(key, 0)
                taken[key] = index + 1
                step = run["steps"][index]
                problems = step_problems(step, run, record, request)
                with https_double.append_private(self.server.record + ".gateway") as f:
                    f.write(json.dumps({"run": run.get("name"), "step": index, "path": record["path"],
                                        "rpc": request.get("method") if isinstance(request, dict)
                                        else None, "problems": problems}) + "\n")
                if problems:
                    return {"error": {"code": -32602, "message": "; ".join(problems)}}
                sales = self.server.__dict__.setdefault("run_sales", {})
                if isinstance(request, dict) and request.get("method") == "checkout":
                    sales[key] = sale_of(request.get("params"))
                if "result" in step:
                    step = dict(step, result=filled(step["result"], sales.get(key, {})))
                return step
        return None

    def served(self, rules, path, request, rule):
        """The catalogue's answer under `rule`'s delay and drop; `rule` when it serves none."""
        rpc = request.get("method") if isinstance(request, dict) else None
        seed = next((r["catalogue"] for r in rules if isinstance(r.get("catalogue"), dict)), None)
        if seed is None or not catalogue.serves(path, rpc):
            return rule
        with self.server.lock:
            held = self.server.__dict__.setdefault("catalogues", {})
            key = json.dumps(seed, sort_keys=True)
            if key not in held:
                held.clear()
                held[key] = catalogue.Catalogue(seed)
            try:
                answer = {"result": held[key].call(rpc, request.get("params"))}
            except catalogue.Refused as refused:
                answer = {"error": refused.error}
        kept = {k: v for k, v in (rule or {}).items() if k in ("delay", "drop", "status")}
        return dict(kept, **answer)

    def choose(self, rules, path, rpc):
        with self.server.lock:
            # Counts of answers start afresh whenever the test sets its rules again.
            generation = read_generation(self.server.script)
            if self.server.__dict__.get("generation") != generation:
                self.server.generation = generation
                self.server.used = {}
            used = self.server.__dict__.setdefault("used", {})
            for rule in rules:
                if ("run" in rule or "catalogue" in rule or "receipts" in rule
                        or reader_setup.owns(rule) or not matches(rule, path, rpc)):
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
