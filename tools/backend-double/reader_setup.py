"""The back end's reader set-up calls: firmware updates and the merchant's settings writes.

A rule {"firmware_update": {"answer": INFO, "files": {PATH: FILE, ...}}} answers the JSON-RPC
"get_firmware_update" at "/api/reader/get_fw_update/v1" with INFO, in whose texts "{origin}" is
replaced by this server's HTTPS origin (so the firmware and signature addresses point here),
and serves each PATH by GET: FILE is {"size": N, "seed": S}, N bytes counting up from S modulo
251, or {"bytes": BASE64}; "delay" holds each file back that many seconds. A request for a file that is not listed gets the HTTP status 404.

A rule {"merchant": ACCOUNT, "refuse": [KEYS], "fail": bool} keeps the merchant's account (a
login answer with "settings", "user", "business", "checkout_preferences") and answers
"updateDetails": its "settings" parameter is merged into the kept settings and the whole
account is answered. A write of a key in "refuse" keeps the old value; "fail" answers the
JSON-RPC error -32000 instead. The account stays until the rules are set again.
"""

import base64
import copy
import json

FIRMWARE_PATH = "/api/reader/get_fw_update/v1"


def file_bytes(spec):
    if "bytes" in spec:
        return base64.b64decode(spec["bytes"])
    seed = spec.get("seed", 0)
    return bytes((seed + i) % 251 for i in range(spec.get("size", 0)))


def with_origin(value, origin):
    if isinstance(value, str):
        return value.replace("{origin}", origin)
    if isinstance(value, list):
        return [with_origin(v, origin) for v in value]
    if isinstance(value, dict):
        return {k: with_origin(v, origin) for k, v in value.items()}
    return value


def owns(rule):
    """Whether the rule is one of this module's, which plain rule matching passes over."""
    return isinstance(rule.get("firmware_update"), dict) or isinstance(rule.get("merchant"), dict)


def firmware_rule(rules):
    return next((r["firmware_update"] for r in rules if isinstance(r.get("firmware_update"), dict)),
                None)


def merchant_rule(rules):
    return next((r for r in rules if isinstance(r.get("merchant"), dict)), None)


def answer(server, rules, record, request):
    """A rule-shaped answer of the reader set-up calls; none for any other request."""
    rpc = request.get("method") if isinstance(request, dict) else None
    firmware = firmware_rule(rules)
    if firmware is not None and record["method"] == "GET":
        spec = firmware.get("files", {}).get(record["path"])
        if spec is None:
            return {"status": 404, "body": ""}
        return {"bytes": base64.b64encode(file_bytes(spec)).decode("ascii"),
                "delay": firmware.get("delay", 0)}
    if firmware is not None and record["path"] == FIRMWARE_PATH and rpc == "get_firmware_update":
        origin = "https://" + record["headers"].get("Host", "")
        return {"result": with_origin(firmware.get("answer"), origin)}
    merchant = merchant_rule(rules)
    if merchant is not None and rpc == "updateDetails":
        return update_details(server, merchant, request)
    return None


def update_details(server, rule, request):
    if rule.get("fail"):
        return {"error": {"code": -32000, "message": "Settings not saved"}}
    with server.lock:
        held = server.__dict__.setdefault("merchants", {})
        # The account starts afresh whenever the test sets its rules again.
        key = json.dumps([server.__dict__.get("generation"), rule["merchant"]], sort_keys=True)
        if key not in held:
            held.clear()
            held[key] = copy.deepcopy(rule["merchant"])
        account = held[key]
        params = request.get("params") if isinstance(request.get("params"), dict) else {}
        written = params.get("settings") if isinstance(params.get("settings"), dict) else {}
        settings = account.setdefault("settings", {})
        for name, value in written.items():
            if name not in rule.get("refuse", []):
                settings[name] = value
        return {"result": copy.deepcopy(account)}
