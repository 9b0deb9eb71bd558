#!/usr/bin/env python3
"""Fails when a program's console output holds a card number.

  card_number_scan.py PROGRAM [ARGS...]   runs the program and scans all it writes
  card_number_scan.py --self-check        checks the scan against a table of cases

A card number is a run of 13 to 19 digits, not part of a longer run, that passes the Luhn
check. Findings are reported by line with all but the last four digits masked, so the report
does not repeat what it found. The scan fails as well when the program fails, since its output
is then incomplete.
"""

import re
import subprocess
import sys

DIGIT_RUN = re.compile(r"(?<![0-9])[0-9]{13,19}(?![0-9])")


def luhn_valid(digits):
    total = 0
    for position, digit in enumerate(reversed(digits)):
        value = int(digit)
        if position % 2 == 1:
            value = value * 2 - 9 if value > 4 else value * 2
        total += value
    return total % 10 == 0


def card_numbers(text):
    return [m.group(0) for m in DIGIT_RUN.finditer(text) if luhn_valid(m.group(0))]


def masked(number):
    return "*" * (len(number) - 4) + number[-4:]


def findings(output):
    found = []
    for number, line in enumerate(output.splitlines(), start=1):
        found += ["line %d: %s" % (number, masked(n)) for n in card_numbers(line)]
    return found


def self_check():
    cases = [
        ("card 4111111111111111 read", ["4111111111111111"]),
        ("4012888888881881", ["4012888888881881"]),
        ("13 digits 4222222222222", ["4222222222222"]),
        ("19 digits 6011000990139424009", ["6011000990139424009"]),
        ("19 digits, bad check 6011000990139424003", []),
        ("off by one 4111111111111112", []),
        ("too long 41111111111111110000", []),
        ("twelve 411111111111", []),
        ("masked 411111******1111", []),
        ("in a word x5500000000000004y", ["5500000000000004"]),
        ("spaced 4111 1111 1111 1111", []),
    ]
    failed = [(text, want, card_numbers(text)) for text, want in cases
              if card_numbers(text) != want]
    for text, want, got in failed:
        print("scan of %r gave %d findings, expected %d" % (text, len(got), len(want)))
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-check"]:
        return self_check()
    if len(argv) < 2:
        print(__doc__)
        return 2
    run = subprocess.run(argv[1:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
    output = run.stdout.decode("utf-8", "replace")
    found = findings(output)
    for finding in found:
        print("card number in the output of %s, %s" % (argv[1], finding))
    if run.returncode != 0:
        print("%s failed (%d): its output was scanned only in part" % (argv[1], run.returncode))
    return 1 if found or run.returncode != 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
