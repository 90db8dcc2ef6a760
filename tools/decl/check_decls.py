#!/usr/bin/env python3
"""Checks the generated declarations against the export table, reading each
file as its language would (not through the generator's own model): every
export of the table present exactly once, under its name, with its argument
count and, where the language carries it, its ordinal.

  check_decls.py DECL_DIR EXPORTS_TBL
"""
import re
import sys


def table(path):
    rows = {}
    for line in open(path, encoding="latin-1"):
        if re.match(r"[A-Za-z_]", line):
            f = line.split()
            rows[f[0]] = (None if f[1] == "-" else int(f[1]), int(f[2]))
    return rows


def count_args(args):
    return len([a for a in args.split(",") if a.strip()])


def check(label, found, rows, windows_only, problems):
    """found: name -> list of (ordinal or None, argument count)."""
    for name, (ordinal, nargs) in rows.items():
        if windows_only and ordinal is None:
            if name in found:
                problems.append("%s: POSIX-only %s is declared" % (label, name))
            continue
        got = found.get(name, [])
        if len(got) != 1:
            problems.append("%s: %s declared %d times" % (label, name, len(got)))
            continue
        o, n = got[0]
        if n != nargs:
            problems.append("%s: %s has %d arguments, the table %d" % (label, name, n, nargs))
        if o is not None and o != ordinal:
            problems.append("%s: %s at ordinal %d, the table %s" % (label, name, o, ordinal))
    for name in found:
        if name not in rows:
            problems.append("%s: %s is not in the export table" % (label, name))


def main():
    d, tbl = sys.argv[1], sys.argv[2]
    rows = table(tbl)
    problems = []

    # VB6: "' ordinal N" then the Declare; name and alias must agree.
    found = {}
    ordinal = None
    for line in open(d + "/olvexcomm.bas", encoding="latin-1"):
        m = re.match(r"' ordinal (\d+)", line)
        if m:
            ordinal = int(m.group(1))
            continue
        m = re.match(r'Public Declare (?:Function|Sub) (\w+) Lib "olvexcomm\.dll" Alias "(\w+)" \((.*)\)', line)
        if m:
            if m.group(1) != m.group(2):
                problems.append("VB6: %s has the alias %s" % (m.group(1), m.group(2)))
            found.setdefault(m.group(2), []).append((ordinal, count_args(m.group(3))))
            ordinal = None
    check("VB6", found, rows, True, problems)

    # PowerBuilder: binds by name with the ";ansi" alias.
    found = {}
    for line in open(d + "/olvexcomm_pb.txt", encoding="latin-1"):
        m = re.match(r'(?:function \w+|subroutine) (\w+)\((.*)\) library "olvexcomm\.dll" alias for "(\w+);ansi"',
                     line)
        if m:
            if m.group(1) != m.group(3):
                problems.append("PowerBuilder: %s has the alias %s" % (m.group(1), m.group(3)))
            found.setdefault(m.group(3), []).append((None, count_args(m.group(2))))
    check("PowerBuilder", found, rows, True, problems)

    # Delphi: "index N" on Windows, the name elsewhere.
    found = {}
    for line in open(d + "/olvexcomm.pas", encoding="latin-1"):
        m = re.match(r"(?:function|procedure) (\w+)(?:\((.*?)\))?(?:: \w+)?; stdcall; external OlvexLibrary (.*);",
                     line)
        if m:
            args = m.group(2) or ""
            n = 0 if not args.strip() else len(args.split(";"))
            im = re.search(r"index (\d+)", m.group(3))
            nm = re.search(r"name '(\w+)'", m.group(3))
            if nm and nm.group(1) != m.group(1):
                problems.append("Delphi: %s is bound to the name %s" % (m.group(1), nm.group(1)))
            found.setdefault(m.group(1), []).append((int(im.group(1)) if im else None, n))
    check("Delphi", found, rows, False, problems)

    # C#: the entry point of each DllImport and the extern's arguments.
    found = {}
    text = open(d + "/olvexcomm.cs", encoding="latin-1").read()
    for m in re.finditer(r'EntryPoint = "(\w+)".*?\]\s*public static extern [\w\[\]]+ (\w+)\((.*?)\);', text, re.S):
        if m.group(1) != m.group(2):
            problems.append("C#: %s has the entry point %s" % (m.group(2), m.group(1)))
        found.setdefault(m.group(1), []).append((None, count_args(m.group(3))))
    check("C#", found, rows, False, problems)

    for p in problems:
        print("declarations: " + p)
    if problems:
        sys.exit(1)
    print("declarations: %d exports in C#, VB6, Delphi and PowerBuilder agree with the export table" % len(rows))


if __name__ == "__main__":
    main()
