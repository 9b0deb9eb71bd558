"""The back end's receipt requests and tutorial steps.

A rule {"receipts": {"first_id": N}} makes the double answer the two calls at
"/api/0.1/payment" that a checkout's last screens make, when no other rule takes them:
  "requestReceipt"          needs a non-empty "transaction_code" and an "email" with one "@" or
                            a "phone" of "+" and 6 to 15 digits; answers {"transaction_id": ID}
                            with ids counted from "first_id" (1 when left out), or refuses with
                            the JSON-RPC error -32602 and a message naming what is wrong;
  "merchantTutorialUpdate"  needs at least one parameter besides "token"; answers "ok", or
                            refuses with -32602.
"""

import re

PATH = "/api/0.1/payment"
PHONE = re.compile(r"\+[0-9]{6,15}")


class Refused(Exception):
    def __init__(self, message):
        super().__init__(message)
        self.error = {"code": -32602, "message": message}


def serves(path, rpc):
    return path == PATH and rpc in ("requestReceipt", "merchantTutorialUpdate")


def seed_of(rules):
    return next((r["receipts"] for r in rules if isinstance(r.get("receipts"), dict)), None)


def receipt_problem(params):
    code = params.get("transaction_code")
    if not isinstance(code, str) or not code:
        return "transaction_code missing"
    email = params.get("email")
    phone = params.get("phone")
    if email is None and phone is None:
        return "email or phone missing"
    if email is not None and (not isinstance(email, str) or email.count("@") != 1):
        return "email invalid"
    if phone is not None and (not isinstance(phone, str) or not PHONE.fullmatch(phone)):
        return "phone invalid"
    return None


class Receipts:
    def __init__(self, seed):
        self.next_id = seed.get("first_id", 1)

    def call(self, rpc, params):
        params = params if isinstance(params, dict) else {}
        if rpc == "merchantTutorialUpdate":
            if not [k for k in params if k != "token"]:
                raise Refused("tutorial step missing")
            return "ok"
        problem = receipt_problem(params)
        if problem:
            raise Refused(problem)
        answer = {"transaction_id": self.next_id}
        self.next_id += 1
        return answer


def answer(server, rules, path, request):
    """The answer rule for a receipt or tutorial call; none when the rules name no receipts."""
    rpc = request.get("method") if isinstance(request, dict) else None
    seed = seed_of(rules)
    if seed is None or not serves(path, rpc):
        return None
    with server.lock:
        held = server.__dict__.setdefault("receipts", {})
        if held.get("seed") != seed:
            held.clear()
            held["seed"] = seed
            held["state"] = Receipts(seed)
        try:
            return {"result": held["state"].call(rpc, request.get("params"))}
        except Refused as refused:
            return {"error": refused.error}
