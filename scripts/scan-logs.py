#!/usr/bin/env python3
"""Scans what a test run wrote (log files, standard output) for secrets in
the clear: card numbers, track data, PIN blocks and the bytes of the test
key files, as hexadecimal text or raw.

Usage: scan-logs.py --keys PATH... --sources PATH... --scan PATH...
       scan-logs.py --self-test     (the scan on planted leaks)
  --keys     key files (*.keys) and generated fixtures (*.inc) whose
             secret fields must never appear; folders are searched
  --sources  test and simulator sources: the card numbers they use
  --scan     files or folders to scan (log files and captured output)
Prints each finding (file, line, kind, a masked excerpt) and exits 1 when
there is any; 0 and a one-line count otherwise.
"""
import argparse
import os
import re
import sys

# Key file fields that are public: the rest of a key file is secret.
PUBLIC_FIELDS = {"modulus", "exponent", "publicexponent"}
# Files of a run that are not its output (build and configure logs hold
# compiler text; key files and bitmaps are the tests' own inputs).
SKIP_NAMES = re.compile(r"(-build|-configure)\.log$|\.(keys|inc|bmp|ini)$")
DIGITS = re.compile(rb"(?<![0-9])[0-9]{13,19}(?![0-9])")
TRACK2 = re.compile(rb"[0-9]{12,19}[=D][0-9]{4}[0-9]{3}")
TRACK1 = re.compile(rb"%?B[0-9]{12,19}\^[^^\r\n]{2,26}\^[0-9]{4}")
# A clear PIN block of format 0 or 1 as hexadecimal text: control nibble,
# PIN length, the PIN, then the fill.
PIN_BLOCK = re.compile(rb"(?<![0-9A-Fa-f])[01][4-9C][0-9]{4,12}F{2,10}(?![0-9A-Fa-f])")
KEY_LINE = re.compile(r"^\s*([A-Za-z0-9_]+)\s*=\s*([0-9A-Fa-f]{16,})\s*$")
LITERAL_CARD = re.compile(r'"([0-9]{13,19})')


def luhn(number: bytes) -> bool:
    total = 0
    for i, c in enumerate(reversed(number)):
        d = c - 48
        if i % 2 == 1:
            d *= 2
            if d > 9:
                d -= 9
        total += d
    return total % 10 == 0


def looks_like_time(number: bytes) -> bool:
    """YYYYMMDDhhmmss[...] texts: dates in logs and telegrams."""
    t = number.decode()
    if len(t) < 14 or not t.startswith(("19", "20")):
        return False
    month, day, hour, minute, second = (int(t[i:i + 2]) for i in (4, 6, 8, 10, 12))
    return 1 <= month <= 12 and 1 <= day <= 31 and hour < 24 and minute < 60 and second < 61


def files_under(paths, pattern=None):
    for p in paths:
        if os.path.isfile(p):
            yield p
        elif os.path.isdir(p):
            for folder, _, names in os.walk(p):
                for n in sorted(names):
                    if pattern is None or pattern.search(n):
                        yield os.path.join(folder, n)


def key_secrets(paths):
    """(label, bytes) pairs: each secret field's hex text in both cases, its
    first 8 bytes as hex and raw (a cut log line still shows them)."""
    found = {}
    for path in files_under(paths, re.compile(r"\.(keys|inc)$")):
        with open(path, encoding="latin-1") as f:
            for line in f:
                m = KEY_LINE.match(line)
                if not m or m.group(1).lower() in PUBLIC_FIELDS:
                    continue
                value = m.group(2).upper()
                if len(value) % 2:
                    continue
                if len(set(value[:16])) < 6:
                    continue  # a made-up fill pattern (a test's own table), no fingerprint
                label = "key field %s of %s" % (m.group(1), os.path.basename(path))
                for form in (value, value.lower(), value[:16], value[:16].lower()):
                    found.setdefault(form.encode(), label)
                found.setdefault(bytes.fromhex(value[:16]), label + " (raw)")
    return found


def source_cards(paths):
    cards = set()
    for path in files_under(paths, re.compile(r"\.(cpp|h)$")):
        with open(path, encoding="latin-1") as f:
            for m in LITERAL_CARD.finditer(f.read()):
                number = m.group(1).encode()
                if not looks_like_time(number) and len(set(number)) > 1:
                    cards.add(number)
    return cards


def masked(b: bytes) -> str:
    t = b.decode("latin-1")
    return t[:4] + "*" * max(0, len(t) - 8) + t[-4:] if len(t) > 8 else "*" * len(t)


def scan_file(path, secrets, cards, findings):
    with open(path, "rb") as f:
        data = f.read()
    if not data:
        return
    lines = data.split(b"\n")

    def report(offset, kind, text):
        line = data.count(b"\n", 0, offset) + 1
        findings.append("%s:%d: %s: %s" % (path, line, kind, masked(text)))

    for m in DIGITS.finditer(data):
        n = m.group(0)
        if n in cards or (luhn(n) and not looks_like_time(n) and len(set(n)) > 1):
            report(m.start(), "card number", n)
    for number in cards:
        start = 0
        while True:
            i = data.find(number, start)
            if i < 0:
                break
            isolated = (i == 0 or not data[i - 1:i].isdigit()) and not data[i + len(number):i + len(number) + 1].isdigit()
            if not isolated:  # the isolated ones were reported above
                report(i, "test card number inside a digit run", number)
            start = i + 1
    for rx, kind in ((TRACK2, "track 2 data"), (TRACK1, "track 1 data"), (PIN_BLOCK, "clear PIN block")):
        for m in rx.finditer(data):
            report(m.start(), kind, m.group(0))
    for secret, label in secrets.items():
        i = data.find(secret)
        if i >= 0:
            report(i, label, secret.hex().encode() if not secret.isascii() else secret)
    del lines


def self_test():
    """The scan on planted leaks, one file a kind, and on a clean file:
    each leak found as its kind, the clean file passes."""
    import tempfile
    key = "A1B2C3D4E5F60718293A4B5C6D7E8F90"
    mask = "0F1E2D3C4B5A69788796A5B4C3D2E1F0"
    leaks = {
        "card number": b"[PadSerialRead] data 4111111111111111 end",
        "test card number inside a digit run": b"telegram 0000" + b"9410123456789012" + b"00001000",
        "track 2 data": b";4111111111111111=25121010000?",
        "track 1 data": b"%B4111111111111111^HONG/GILDONG^2512101",
        "clear PIN block": b"pin 041234FFFFFFFFFF.",
        "key field privateExponent": b"d=" + key.encode(),
        "key field maskKey": b"mask " + mask[:16].lower().encode(),
        "(raw)": b"raw \x00" + bytes.fromhex(key[:16]) + b"\x00",
    }
    clean = (b"[2026-12-23 22:49:08:809][01923][v1.0.0.1][Reader] 411111******1111 20261223224512 000000000000BBBBBB "
             b"7777777777777777777 0030411111 C555555555555555555D " + b"*" * 16)
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "t.keys"), "w") as f:
            f.write("[reader]\nmodulus=%s\nprivateExponent=%s\n[x]\nmaskKey=%s\nkey11=000000000000BBBB\n"
                    % ("C" * 64, key, mask))
        with open(os.path.join(d, "cards.cpp"), "w") as f:
            f.write('const char kCard[] = "9410123456789012";\n')
        secrets = key_secrets([d])
        cards = source_cards([d])
        failures = 0
        for kind, text in list(leaks.items()) + [("", clean)]:
            path = os.path.join(d, "olvexcomm.test")
            with open(path, "wb") as f:
                f.write(text + b"\r\n")
            findings = []
            scan_file(path, secrets, cards, findings)
            ok = (not findings) if kind == "" else any(kind in x for x in findings)
            if not ok:
                failures += 1
                print("scan self-test: %s: %s" % (kind or "clean line", findings or "not found"))
    print("scan self-test: %d of %d cases right" % (len(leaks) + 1 - failures, len(leaks) + 1))
    return 1 if failures else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    ap = argparse.ArgumentParser()
    ap.add_argument("--keys", nargs="*", default=[])
    ap.add_argument("--sources", nargs="*", default=[])
    ap.add_argument("--scan", nargs="+", required=True)
    args = ap.parse_args()
    secrets = key_secrets(args.keys)
    cards = source_cards(args.sources)
    if not secrets:
        print("scan: no key file found to take the secrets from", file=sys.stderr)
        return 2
    findings = []
    count = 0
    for path in files_under(args.scan):
        if SKIP_NAMES.search(os.path.basename(path)):
            continue
        count += 1
        scan_file(path, secrets, cards, findings)
    for f in findings[:200]:
        print(f)
    if findings:
        print("scan: %d findings in %d files (%d key fingerprints, %d test card numbers)"
              % (len(findings), count, len(secrets), len(cards)))
        return 1
    print("scan: %d files clean (%d key fingerprints, %d test card numbers)" % (count, len(secrets), len(cards)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
