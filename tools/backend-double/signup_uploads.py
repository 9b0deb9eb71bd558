"""Identity picture uploads of the back-end double.

A rule {"rpc": "uploadIdImage", "upload": {"reference": PREFIX}} checks the upload as the back
end would and answers the stored picture's reference, PREFIX + field_ref + "-" + a running
number that starts afresh whenever the test sets its rules again. The upload must name a session and a field, say "image/jpeg" and carry the picture as
one line of Base64 holding a whole JPEG; anything else is answered with the JSON-RPC error
-32602 listing what is wrong. The rule's "delay", "drop", "status" and "times" apply as for any
rule. Every upload is written to RECORD.uploads as one JSON line:
{"session_id", "field_ref", "mime_type", "jpeg": bool, "width", "height", "prefix",
 "reference", "problems": [texts], "generation"} (the picture itself is not kept), the generation
being that of the rules it was answered under.
"""

import base64
import binascii
import json
import threading

import https_double

_lock = threading.Lock()
_numbers = {}

# JPEG frame markers that carry the picture's size (baseline, extended, progressive, lossless).
_FRAME_MARKERS = {0xC0, 0xC1, 0xC2, 0xC3}


def jpeg_size(data):
    """(width, height) of a whole JPEG, or None when the bytes are not one."""
    if len(data) < 4 or data[:2] != b"\xff\xd8" or data[-2:] != b"\xff\xd9":
        return None
    at = 2
    while at + 4 <= len(data):
        if data[at] != 0xFF:
            return None
        marker, length = data[at + 1], int.from_bytes(data[at + 2:at + 4], "big")
        if marker in _FRAME_MARKERS and at + 9 <= len(data):
            return (int.from_bytes(data[at + 7:at + 9], "big"),
                    int.from_bytes(data[at + 5:at + 7], "big"))
        at += 2 + length
    return None


def _problems(params):
    if not isinstance(params, dict):
        return ["parameters are not named"], None
    problems = []
    for name in ("session_id", "field_ref"):
        if not isinstance(params.get(name), str) or not params.get(name):
            problems.append("%s is missing" % name)
    if params.get("mime_type") != "image/jpeg":
        problems.append("mime_type is %r" % params.get("mime_type"))
    text = params.get("file_data")
    size = None
    if not isinstance(text, str) or "\n" in text:
        problems.append("file_data is not one line of text")
    else:
        try:
            size = jpeg_size(base64.b64decode(text, validate=True))
        except (ValueError, binascii.Error):
            problems.append("file_data is not Base64")
        else:
            if size is None:
                problems.append("file_data is not a JPEG")
    return problems, size


def answer(rule, request, record_path, generation):
    """The rule that answers this upload: the reference, or the error listing its faults."""
    params = request.get("params") if isinstance(request, dict) else None
    problems, size = _problems(params)
    params = params if isinstance(params, dict) else {}
    reference = None
    prefix = str(rule["upload"].get("reference", "upload-"))
    if not problems:
        with _lock:
            key = (generation, prefix)
            _numbers[key] = _numbers.get(key, 0) + 1
            reference = "%s%s-%d" % (prefix, params["field_ref"], _numbers[key])
    entry = {"session_id": params.get("session_id"), "field_ref": params.get("field_ref"),
             "mime_type": params.get("mime_type"), "jpeg": size is not None,
             "width": size[0] if size else None, "height": size[1] if size else None,
             "prefix": prefix, "reference": reference, "problems": problems,
             "generation": generation}
    with _lock, https_double.append_private(record_path + ".uploads") as f:
        f.write(json.dumps(entry) + "\n")
    kept = {k: v for k, v in rule.items() if k in ("delay", "drop", "status")}
    if problems:
        return dict(kept, error={"code": -32602, "message": "; ".join(problems)})
    return dict(kept, result=reference)
