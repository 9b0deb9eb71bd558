#!/usr/bin/env python3
"""Fails when a program's console output holds a card number.

  card_number_scan.py [--logs DIR] PROGRAM [ARGS...]   runs the program, scans all it writes
  card_number_scan.py --self-check                     checks the scan against tables of cases

A card number is a run of 13 to 19 digits, not part of a longer run, that passes the Luhn
check. Findings are reported by line with all but the last four digits masked, so the report
does not repeat what it found. The scan fails as well when the program fails, since its output
is then incomplete: it names the test cases that failed and keeps the run's output, its card
numbers masked, in a log of its own in DIR, which a later run never overwrites.
"""

import os
import re
import subprocess
import sys
import time

DIGIT_RUN = re.compile(r"(?<![0-9])[0-9]{13,19}(?![0-9])")
FAILED_CASE = re.compile(r"^\[  FAILED  \] ([^ ,]+\.[^ ,]+)")
RUN_CASE = re.compile(r"^\[ RUN      \] (\S+)$")
VERDICT = re.compile(r"^\[ +(?:OK|FAILED|SKIPPED) +\] ([^ ,]+)")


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


def masked_text(text):
    return DIGIT_RUN.sub(lambda m: masked(m.group(0)) if luhn_valid(m.group(0)) else m.group(0),
                         text)


def failed_cases(output):
    """The test cases a GoogleTest program reported as failed, each once, in report order, and
    the case it was running when it ended without a verdict (a crash or a kill)."""
    cases, running = [], None
    for line in output.splitlines():
        found = FAILED_CASE.match(line)
        if found and found.group(1) not in cases:
            cases.append(found.group(1))
        started, verdict = RUN_CASE.match(line), VERDICT.match(line)
        if started:
            running = started.group(1)
        elif verdict and verdict.group(1) == running:
            running = None
    if running and running not in cases:
        cases.append(running)
    return cases


def failed_sections(output, cases, tail=40):
    """What the failed cases printed, from their start to their verdict; the end of the output
    when none was reported, as after a crash."""
    lines = output.splitlines()
    if not cases:
        return lines[-tail:]
    shown = []
    for case in cases:
        start = next((i for i, line in enumerate(lines) if line == "[ RUN      ] " + case), None)
        if start is None:
            continue
        end = next((i for i in range(start + 1, len(lines))
                    if lines[i].startswith("[  FAILED  ] " + case)), len(lines) - 1)
        shown += lines[start:end + 1]
    return shown


def keep_log(folder, program, output):
    """Writes the masked output to a new file in `folder` and answers its path."""
    os.makedirs(folder, exist_ok=True)
    stamp = time.strftime("%Y%m%dT%H%M%SZ", time.gmtime())
    base = os.path.join(folder, "%s.%s.%d" % (os.path.basename(program), stamp, os.getpid()))
    for attempt in range(1000):
        path = "%s.%d.log" % (base, attempt) if attempt else base + ".log"
        try:
            with open(path, "x", encoding="utf-8") as log:
                log.write(masked_text(output))
            return path
        except FileExistsError:
            continue
    raise FileExistsError(base)


def findings(output):
    found = []
    for number, line in enumerate(output.splitlines(), start=1):
        found += ["line %d: %s" % (number, masked(n)) for n in card_numbers(line)]
    return found


def scan_self_check():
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
    return len(failed)


GTEST_RUN = """[ RUN      ] Reader.Answers
[       OK ] Reader.Answers (3 ms)
[ RUN      ] AudioChipPayment.ProtectedMode
x.cpp:12: Failure
[  FAILED  ] AudioChipPayment.ProtectedMode (20 ms)
[ RUN      ] Runs/FailedChipPayment.EndsOnTheFailedScreen/Declined
[  FAILED  ] Runs/FailedChipPayment.EndsOnTheFailedScreen/Declined, where GetParam() = Declined
[==========] 3 tests from 2 test suites ran. (25 ms total)
[  FAILED  ] 2 tests, listed below:
[  FAILED  ] AudioChipPayment.ProtectedMode
[  FAILED  ] Runs/FailedChipPayment.EndsOnTheFailedScreen/Declined, where GetParam() = Declined

 2 FAILED TESTS
"""


def failed_cases_self_check():
    cases = [
        (GTEST_RUN, ["AudioChipPayment.ProtectedMode",
                     "Runs/FailedChipPayment.EndsOnTheFailedScreen/Declined"]),
        ("[       OK ] Reader.Answers (3 ms)\n[  PASSED  ] 1 test.\n", []),
        ("Segmentation fault\n", []),
        ("[ RUN      ] Pages.Load\n[       OK ] Pages.Load (9 ms)\n[ RUN      ] Pages.Click\n"
         "Segmentation fault\n", ["Pages.Click"]),
        (" 2 FAILED TESTS\n", []),
    ]
    failed = [(want, failed_cases(text)) for text, want in cases if failed_cases(text) != want]
    for want, got in failed:
        print("failed cases %r, expected %r" % (got, want))
    shown = failed_sections(GTEST_RUN, failed_cases(GTEST_RUN))
    if shown != GTEST_RUN.splitlines()[2:7]:
        print("failed cases' output shown as %r" % shown)
        failed.append(shown)
    return len(failed)


def masking_self_check():
    text = "card 4111111111111111 and order 4111111111111112"
    want = "card ************1111 and order 4111111111111112"
    if masked_text(text) == want:
        return 0
    print("masked %r as %r" % (text, masked_text(text)))
    return 1


def self_check():
    return 1 if scan_self_check() + failed_cases_self_check() + masking_self_check() else 0


def failure_report(program, returncode, output, logs):
    cases = failed_cases(output)
    said = ", ".join(cases) if cases else "no test case reported as failed"
    lines = ["%s failed (%d): its output was scanned only in part; failed: %s"
             % (program, returncode, said)]
    lines += [masked_text(line) for line in failed_sections(output, cases)]
    if logs:
        lines.append("the failed run's output, card numbers masked, is kept in %s"
                     % keep_log(logs, program, output))
    return lines


def main(argv):
    if argv[1:] == ["--self-check"]:
        return self_check()
    args = argv[1:]
    logs = None
    if args[:1] == ["--logs"] and len(args) > 1:
        logs, args = args[1], args[2:]
    if not args:
        print(__doc__)
        return 2
    run = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
    output = run.stdout.decode("utf-8", "replace")
    found = findings(output)
    for finding in found:
        print("card number in the output of %s, %s" % (args[0], finding))
    if run.returncode != 0:
        print("\n".join(failure_report(args[0], run.returncode, output, logs)))
    return 1 if found or run.returncode != 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
