#!/usr/bin/env python3
"""Declarations of olvexcomm for the POS languages, and the API reference.

The one source is the C header include/olvexcomm.h (prototypes, their
comments, the numeric #define constants), checked against the export
table src/exports/exports.tbl (names, ordinals, argument counts): every
row of the table must have exactly one prototype whose 32-bit arguments it
counts, and every prototype a row.  A mismatch stops the generator.

  olvexdecl.py --out DIR        writes olvexcomm.cs, olvexcomm.bas,
                                olvexcomm.pas and olvexcomm_pb.txt
  olvexdecl.py --docs DIR       writes the API reference (one file per
                                section of the header, results.md,
                                messages.md, index.md)
  olvexdecl.py --check-docs DIR fails when DIR differs from what --docs
                                would write
"""
import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HEADER = os.path.join(ROOT, "include", "olvexcomm.h")
TABLE = os.path.join(ROOT, "src", "exports", "exports.tbl")


class Param:
    def __init__(self, ctype, name):
        self.ctype = ctype
        self.name = name
        # A text followed by its length is a byte string (telegrams hold
        # control bytes and code-page bytes): byte arrays where a language
        # would convert a string.
        self.counted = False

    @property
    def pointer(self):
        return self.ctype.endswith("*")

    @property
    def const(self):
        return self.ctype.startswith("const ")

    @property
    def direction(self):
        if not self.pointer:
            return "in"
        return "in" if self.const else "out"


class Export:
    def __init__(self, name, ret, params, doc, section, posix_only):
        self.name = name
        self.ret = ret
        self.params = params
        self.doc = doc
        self.section = section
        self.posix_only = posix_only
        self.ordinal = None
        self.args = None


class Constant:
    def __init__(self, name, value, comment, section):
        self.name = name
        self.value = value
        self.comment = comment
        self.section = section


def fail(msg):
    sys.stderr.write("olvexdecl: %s\n" % msg)
    sys.exit(1)


def comment_text(raw):
    """The text of a /* ... */ comment, its leading stars removed."""
    body = raw.strip()
    assert body.startswith("/*") and body.endswith("*/")
    body = body[2:-2]
    lines = []
    for line in body.split("\n"):
        line = line.strip()
        if line.startswith("*"):
            line = line[1:].strip()
        lines.append(line)
    return "\n".join(lines).strip()


def evaluate(expr, known):
    expr = expr.strip()
    if not re.fullmatch(r"[\sA-Za-z0-9_()+\-*x]+", expr):
        return None
    names = re.findall(r"[A-Za-z_][A-Za-z0-9_]*", re.sub(r"\b0[xX][0-9A-Fa-f]+\b", "0", expr))
    for n in names:
        if n not in known:
            return None
    try:
        return int(eval(expr, {"__builtins__": {}}, dict(known)))
    except Exception:
        return None


def parse_header(path):
    text = open(path, encoding="latin-1").read()
    exports, constants = [], []
    section = "General"
    doc = []
    prose = {}
    posix_only = False
    known = {}
    i = 0
    lines = text.split("\n")
    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        m = re.match(r"/\* ---- (.+?) -+ \*/$", stripped)
        if m:
            section = m.group(1).strip()
            doc = []
            i += 1
            continue
        if stripped.startswith("#if !defined(_WIN32)"):
            posix_only = True
        elif stripped.startswith("#endif") and posix_only:
            posix_only = False
        if stripped.startswith("/*"):
            raw = line
            while "*/" not in raw:
                i += 1
                raw += "\n" + lines[i]
            doc.append(comment_text(raw[raw.index("/*"):raw.rindex("*/") + 2]))
            i += 1
            continue
        if stripped == "" or stripped.startswith("#"):
            # A comment not directly above a prototype speaks of the section.
            if doc:
                prose.setdefault(section, []).extend(d for d in doc if d)
                doc = []
        m = re.match(r"#define\s+(OLVEX_[A-Z0-9_]+)\s+(.*?)\s*(/\*(.*?)\*/)?\s*$", stripped)
        if m:
            value = evaluate(m.group(2), known)
            if value is not None:
                known[m.group(1)] = value
                constants.append(Constant(m.group(1), value, (m.group(4) or "").strip(), section))
            i += 1
            continue
        if stripped.startswith("OLVEX_API") and "OLVEX_CALL" in stripped:
            proto = stripped
            while ";" not in proto:
                i += 1
                proto += " " + lines[i].strip()
            trailing = ""
            semi = proto.index(";")
            rest = proto[semi + 1:].strip()
            if rest.startswith("/*"):
                trailing = comment_text(rest)
            proto = proto[:semi]
            m = re.match(r"OLVEX_API\s+(.+?)\s+OLVEX_CALL\s+(\w+)\s*\((.*)\)\s*$", proto)
            if not m:
                fail("cannot read the prototype: %s" % proto)
            ret, name, args = m.group(1).strip(), m.group(2), m.group(3).strip()
            params = []
            if args and args != "void":
                for a in args.split(","):
                    a = re.sub(r"\s+", " ", a.strip())
                    pm = re.match(r"(.+?)\s*(\*?)\s*([A-Za-z_][A-Za-z0-9_]*)$", a)
                    if not pm:
                        fail("cannot read the argument '%s' of %s" % (a, name))
                    ctype = pm.group(1).strip() + (" *" if pm.group(2) else "")
                    params.append(Param(ctype, pm.group(3)))
            for a, b in zip(params, params[1:]):
                if kind(a.ctype) == "text" and a.const and b.name in ("length", "len", "count", "size"):
                    a.counted = True
            full = "\n\n".join(d for d in doc if d)
            if trailing:
                full = (full + "\n\n" if full else "") + trailing
            exports.append(Export(name, ret, params, full, section, posix_only))
            doc = []
            i += 1
            continue
        i += 1
    return exports, constants, prose


def parse_table(path):
    rows = {}
    for line in open(path, encoding="latin-1"):
        if not re.match(r"[A-Za-z_]", line):
            continue
        f = line.split()
        if f[0] in rows:
            fail("%s appears twice in the export table" % f[0])
        rows[f[0]] = (None if f[1] == "-" else int(f[1]), int(f[2]))
    return rows


def load():
    exports, constants, prose = parse_header(HEADER)
    rows = parse_table(TABLE)
    seen = set()
    for e in exports:
        if e.name in seen:
            fail("%s is declared twice in the header" % e.name)
        seen.add(e.name)
        if e.name not in rows:
            fail("%s is declared in the header but not in the export table" % e.name)
        e.ordinal, e.args = rows[e.name]
        if e.args != len(e.params):
            fail("%s: the table counts %d arguments, the header %d" % (e.name, e.args, len(e.params)))
        if (e.ordinal is None) != e.posix_only:
            fail("%s: POSIX-only in one of header and table, not in the other" % e.name)
    for name in rows:
        if name not in seen:
            fail("%s is in the export table but has no prototype in the header" % name)
    return exports, constants, prose


# ---- types ------------------------------------------------------------------

def kind(ctype):
    t = ctype.replace("const ", "").strip()
    return {
        "int32_t": "i32", "int": "i32", "long": "i32", "uint32_t": "u32", "unsigned int": "u32",
        "int16_t": "i16", "short": "i16", "uint16_t": "u16", "uint8_t": "u8", "unsigned char": "u8",
        "void": "void", "char *": "text", "uint8_t *": "bytes", "unsigned char *": "bytes",
        "int32_t *": "i32p", "uint32_t *": "i32p", "int *": "i32p", "OLVEX_WINDOW": "window",
        "OlvexMessage *": "message", "void *": "window",
    }.get(t) or fail("no mapping for the C type '%s'" % ctype)


CS_KEYWORDS = {"out", "ref", "in", "string", "object", "params", "base", "lock", "event", "fixed",
               "checked", "operator", "default", "class", "int", "char", "byte", "long"}


def cs_name(n):
    return "@" + n if n in CS_KEYWORDS else n


def cs_type(p):
    k = kind(p.ctype)
    if k == "text":
        return "string" if p.const and not p.counted else "byte[]"
    return {"i32": "int", "u32": "uint", "i16": "short", "u16": "ushort", "u8": "byte", "bytes": "byte[]",
            "i32p": "ref int", "window": "IntPtr", "message": "ref OlvexMessage", "void": "void"}[k]


def vb_type(p):
    # Prefixed names (sHost, lPort) never collide with VB keywords or the
    # function's own name.
    k = kind(p.ctype)
    if k == "text" and p.counted:
        k = "bytes"
    prefix, form = {"i32": ("l", "ByVal %s As Long"), "u32": ("l", "ByVal %s As Long"),
                    "i16": ("i", "ByVal %s As Integer"), "u16": ("i", "ByVal %s As Integer"),
                    "u8": ("b", "ByVal %s As Byte"), "i32p": ("l", "ByRef %s As Long"),
                    "text": ("s", "ByVal %s As String"),
                    "bytes": ("b", "ByRef %s As Byte"), "window": ("h", "ByVal %s As Long")}[k]
    name = prefix + "".join(w[:1].upper() + w[1:] for w in p.name.split("_"))
    return form % name


def pas_name(n):
    return "A" + n[0].upper() + n[1:]


def pas_type(p):
    k = kind(p.ctype)
    return {"i32": "LongInt", "u32": "LongWord", "i16": "SmallInt", "u16": "Word", "u8": "Byte",
            "text": "PAnsiChar", "bytes": "PByte", "i32p": "PLongInt", "window": "TOlvexWindow",
            "message": "POlvexMessage"}[k]


def pb_type(p):
    k = kind(p.ctype)
    if k == "text" and p.counted:
        return "ref blob"
    if k == "text":
        return "string" if p.const else "ref string"
    return {"i32": "long", "u32": "ulong", "i16": "integer", "u16": "uint", "u8": "char",
            "bytes": "ref blob", "i32p": "ref long", "window": "ulong"}[k]


def direction_note(p):
    if not p.pointer:
        return "in"
    if p.counted:
        return "in (bytes, counted by the next argument)"
    return "in" if p.const else "out (caller's buffer)"


# ---- writers ----------------------------------------------------------------

def xml(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def int_literal(v):
    return str(v) if -2**31 <= v < 2**31 else str(v) + "L"


def write_cs(exports, constants):
    out = ["// Generated by tools/decl/olvexdecl.py from olvexcomm.h and the export table.",
           "// Do not edit: regenerate.",
           "using System;",
           "using System.Runtime.InteropServices;",
           "using System.Text;",
           "",
           "namespace Olvex",
           "{",
           "    /// <summary>POSIX message windows: a posted message.</summary>",
           "    [StructLayout(LayoutKind.Sequential)]",
           "    public struct OlvexMessage",
           "    {",
           "        public uint message;",
           "        public UIntPtr wParam;",
           "        public IntPtr lParam;",
           "    }",
           "",
           "    /// <summary>olvexcomm.dll (libolvexcomm.so on Linux): every export, with the",
           "    /// result codes and message numbers.  Out buffers are byte arrays that the",
           "    /// caller allocates at the size each export's comment gives; Text() reads",
           "    /// the bytes a call wrote.</summary>",
           "    public static class OlvexComm",
           "    {",
           "        public const string Library = \"olvexcomm\";",
           ""]
    for c in constants:
        if c.comment:
            out.append("        /// <summary>%s</summary>" % xml(c.comment))
        out.append("        public const %s %s = %s;" % ("int" if -2**31 <= c.value < 2**31 else "long",
                                                         c.name, int_literal(c.value)))
    out += ["",
            "        /// <summary>The first length bytes of buf as text (the system's ANSI code page).</summary>",
            "        public static string Text(byte[] buf, int length)",
            "        {",
            "            if (length < 0) length = 0;",
            "            if (length > buf.Length) length = buf.Length;",
            "            return Encoding.Default.GetString(buf, 0, length);",
            "        }",
            ""]
    for e in exports:
        out.append("        /// <summary>")
        where = "POSIX build only." if e.posix_only else "Ordinal %d." % e.ordinal
        for line in ([where] + e.doc.split("\n")):
            out.append("        /// %s" % xml(line))
        out.append("        /// </summary>")
        for p in e.params:
            out.append("        /// <param name=\"%s\">%s %s</param>" % (p.name, direction_note(p), xml(p.ctype)))
        out.append("        [DllImport(Library, EntryPoint = \"%s\", CallingConvention = CallingConvention.StdCall,"
                   " CharSet = CharSet.Ansi, ExactSpelling = true)]" % e.name)
        ret = cs_type(Param(e.ret, "r")) if e.ret != "void" else "void"
        args = ", ".join("%s %s" % (cs_type(p), cs_name(p.name)) for p in e.params)
        out.append("        public static extern %s %s(%s);" % (ret, e.name, args))
        out.append("")
    out += ["    }", "}", ""]
    return "\n".join(out)


def write_vb(exports, constants):
    out = ["Attribute VB_Name = \"olvexcomm\"",
           "' Generated by tools/decl/olvexdecl.py from olvexcomm.h and the export table.",
           "' Do not edit: regenerate.  Out buffers are Strings the caller fills with",
           "' Space$(n) first, n as each export's comment in olvexcomm.h gives;",
           "' byte buffers are passed as the first element of a Byte array.",
           "Option Explicit",
           ""]
    for c in constants:
        out.append("Public Const %s As Long = %s%s" % (
            c.name, ("&H%X&" % c.value) if c.value >= 0 and c.value > 9 else str(c.value),
            ("  ' " + c.comment) if c.comment else ""))
    out.append("")
    for e in exports:
        if e.posix_only:
            continue
        args = ", ".join(vb_type(p) for p in e.params)
        if e.ret == "void":
            out.append("' ordinal %d" % e.ordinal)
            out.append("Public Declare Sub %s Lib \"olvexcomm.dll\" Alias \"%s\" (%s)" % (e.name, e.name, args))
        else:
            rt = {"i32": "Long", "u32": "Long", "u8": "Byte", "i16": "Integer", "u16": "Integer",
                  "window": "Long"}[kind(e.ret)]
            out.append("' ordinal %d" % e.ordinal)
            out.append("Public Declare Function %s Lib \"olvexcomm.dll\" Alias \"%s\" (%s) As %s" % (
                e.name, e.name, args, rt))
    out.append("")
    return "\r\n".join(out)


def write_pas(exports, constants):
    out = ["{ Generated by tools/decl/olvexdecl.py from olvexcomm.h and the export table.",
           "  Do not edit: regenerate.  Out buffers are caller-allocated (GetMem or an",
           "  array of AnsiChar) at the size each export's comment in olvexcomm.h gives.",
           "  On Windows every export binds by its ordinal; elsewhere by name. }",
           "unit olvexcomm;",
           "",
           "{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}",
           "",
           "interface",
           "",
           "const",
           "{$IFDEF MSWINDOWS}",
           "  OlvexLibrary = 'olvexcomm.dll';",
           "{$ELSE}",
           "  OlvexLibrary = 'olvexcomm';",
           "{$ENDIF}",
           ""]
    for c in constants:
        out.append("  %s = %d;%s" % (c.name, c.value, ("  { " + c.comment.replace("}", ")") + " }") if c.comment else ""))
    out += ["",
            "type",
            "  TOlvexWindow = NativeUInt;  { HWND on Windows, an OlvexCreateWindow queue elsewhere }",
            "  TOlvexMessage = record",
            "    message: LongWord;",
            "    wParam: NativeUInt;",
            "    lParam: NativeInt;",
            "  end;",
            "  POlvexMessage = ^TOlvexMessage;",
            ""]
    for e in exports:
        args = "; ".join("%s: %s" % (pas_name(p.name), pas_type(p)) for p in e.params)
        sig = "(%s)" % args if args else ""
        if e.ret == "void":
            head = "procedure %s%s; stdcall;" % (e.name, sig)
        else:
            rt = pas_type(Param(e.ret, "r")) if kind(e.ret) != "window" else "TOlvexWindow"
            head = "function %s%s: %s; stdcall;" % (e.name, sig, rt)
        if e.posix_only:
            out.append("{$IFNDEF MSWINDOWS}")
            out.append("%s external OlvexLibrary name '%s';" % (head, e.name))
            out.append("{$ENDIF}")
        else:
            out.append("%s external OlvexLibrary {$IFDEF MSWINDOWS}index %d{$ELSE}name '%s'{$ENDIF};" % (
                head, e.ordinal, e.name))
    out += ["", "implementation", "", "end.", ""]
    return "\n".join(out)


def write_pb(exports, constants):
    out = ["// Generated by tools/decl/olvexdecl.py from olvexcomm.h and the export table.",
           "// Do not edit: regenerate.",
           "// Global external functions: paste into Declare > Global External Functions.",
           "// Out buffers are strings the caller fills with Space(n) first, n as each",
           "// export's comment in olvexcomm.h gives.",
           ""]
    for e in exports:
        if e.posix_only:
            continue
        args = ", ".join("%s a_%s" % (pb_type(p), p.name) for p in e.params)
        if e.ret == "void":
            out.append("subroutine %s(%s) library \"olvexcomm.dll\" alias for \"%s;ansi\"" % (e.name, args, e.name))
        else:
            rt = {"i32": "long", "u32": "ulong", "u8": "ulong", "i16": "integer", "u16": "uint",
                  "window": "ulong"}[kind(e.ret)]
            out.append("function %s %s(%s) library \"olvexcomm.dll\" alias for \"%s;ansi\"" % (
                rt, e.name, args, e.name))
    out += ["", "// Constants: paste into the global variables (Declare > Global Variables).", ""]
    for c in constants:
        out.append("constant long %s = %d" % (c.name, c.value))
    out.append("")
    return "\r\n".join(out)


def slug(section):
    return re.sub(r"[^a-z0-9]+", "-", section.lower()).strip("-")


def write_docs(exports, constants, prose):
    files = {}
    sections = []
    for e in exports:
        if e.section not in sections:
            sections.append(e.section)
    for s in sections:
        out = ["# %s" % s, "",
               "Generated from `include/olvexcomm.h` by `tools/decl/olvexdecl.py`; the header is",
               "the source. Every export runs on the caller's thread; replies of the",
               "asynchronous families are posted from the family's receive thread.", ""]
        for p in prose.get(s, []):
            out += [p, ""]
        for e in [x for x in exports if x.section == s]:
            where = "POSIX build only" if e.posix_only else "ordinal %d" % e.ordinal
            out.append("## `%s` (%s)" % (e.name, where))
            out.append("")
            out.append("```c")
            out.append("%s %s(%s);" % (e.ret, e.name, ", ".join("%s%s%s" % (
                p.ctype, "" if p.ctype.endswith("*") else " ", p.name) for p in e.params) or "void"))
            out.append("```")
            out.append("")
            if e.params:
                out.append("| argument | C type | direction |")
                out.append("|---|---|---|")
                for p in e.params:
                    out.append("| `%s` | `%s` | %s |" % (p.name, p.ctype, direction_note(p)))
                out.append("")
            if e.doc:
                out.append(e.doc)
                out.append("")
        files["%s.md" % slug(s)] = "\n".join(out)
    res = ["# Result codes", "", "Generated from the header's constants; every export returns a signed",
           "32-bit value: 0 or a count is success, a negative value a failure.", "",
           "| name | value | meaning |", "|---|---|---|"]
    for c in constants:
        if c.value < 0 or c.name == "OLVEX_OK":
            res.append("| `%s` | %d | %s |" % (c.name, c.value, c.comment.replace("|", "/")))
    files["results.md"] = "\n".join(res) + "\n"
    msg = ["# Window messages", "", "Generated from the header's constants: message = family base + reply",
           "kind, wParam = data length, lParam = the library-owned buffer.", "",
           "| name | value | hex | reply |", "|---|---|---|---|"]
    for c in constants:
        if c.name.startswith("OLVEX_MSG_"):
            msg.append("| `%s` | %d | 0x%X | %s |" % (c.name, c.value, c.value, c.comment.replace("|", "/")))
    files["messages.md"] = "\n".join(msg) + "\n"
    idx = ["# API reference", "", "One page per part of the header:", ""]
    for s in sections:
        idx.append("- [%s](%s.md)" % (s, slug(s)))
    idx += ["- [Result codes](results.md)", "- [Window messages](messages.md)", ""]
    files["index.md"] = "\n".join(idx)
    return files


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out")
    ap.add_argument("--docs")
    ap.add_argument("--check-docs")
    a = ap.parse_args()
    exports, constants, prose = load()
    if a.out:
        os.makedirs(a.out, exist_ok=True)
        for name, text, nl in (("olvexcomm.cs", write_cs(exports, constants), "\n"),
                               ("olvexcomm.bas", write_vb(exports, constants), "\r\n"),
                               ("olvexcomm.pas", write_pas(exports, constants), "\n"),
                               ("olvexcomm_pb.txt", write_pb(exports, constants), "\r\n")):
            with open(os.path.join(a.out, name), "w", encoding="latin-1", newline="") as f:
                f.write(text)
    if a.docs or a.check_docs:
        files = write_docs(exports, constants, prose)
        if a.docs:
            os.makedirs(a.docs, exist_ok=True)
            for name in os.listdir(a.docs):
                if name.endswith(".md") and name not in files:
                    os.remove(os.path.join(a.docs, name))
            for name, text in files.items():
                with open(os.path.join(a.docs, name), "w", encoding="latin-1", newline="\n") as f:
                    f.write(text)
        if a.check_docs:
            stale = []
            have = set(n for n in os.listdir(a.check_docs) if n.endswith(".md")) if os.path.isdir(a.check_docs) else set()
            for name, text in files.items():
                p = os.path.join(a.check_docs, name)
                if not os.path.exists(p) or open(p, encoding="latin-1").read() != text:
                    stale.append(name)
            stale += sorted(have - set(files))
            if stale:
                fail("the API reference in %s is not current (%s): run tools/decl/olvexdecl.py --docs %s"
                     % (a.check_docs, ", ".join(stale), a.check_docs))
    print("olvexdecl: %d exports, %d constants" % (len(exports), len(constants)))


if __name__ == "__main__":
    main()
