"""The back end's link-quality "log" call: answered with "ok" when no rule takes it, and each one
recorded as a JSON line {"identifier", "log_level", "message_keys"} in RECORD.log, so tests can
see which set-up and firmware outcomes were reported."""

import json

import https_double


def answered(record, rpc, request):
    """The answer rule for an unscripted "log" call, after recording it; none for other calls."""
    if rpc != "log" or not isinstance(request, dict):
        return None
    params = request.get("params")
    params = params if isinstance(params, dict) else {}
    message = params.get("message")
    entry = {"identifier": params.get("identifier"), "log_level": params.get("log_level"),
             "message_keys": sorted(message) if isinstance(message, dict) else None}
    with https_double.append_private(record + ".log") as f:
        f.write(json.dumps(entry) + "\n")
    return {"result": "ok"}
