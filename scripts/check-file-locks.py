#!/usr/bin/env python3
"""Checks that no program waits for a file's lock without a bound of its own.

A lock on a file that other processes open too is taken only through platform/FileLock.cpp,
which tries without blocking and polls until the caller's deadline. Anywhere else in the
programs' sources a call that blocks until another process lets a lock go is an error: flock
without LOCK_NB (LOCK_UN only gives a lock up), F_SETLKW, F_OFD_SETLKW and lockf(F_LOCK).
Comments and string literals are not looked at. Tests and benchmarks may do as they like.
Prints each such call with its place and exits 1, or prints a summary and exits 0.

Usage: check-file-locks.py [source root]
"""
import os
import re
import sys

# The one place that takes them.
PRIMITIVE = "platform/FileLock.cpp"
SKIPPED = {"tests", "bench", ".git", "docs"}
SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hpp")

FLOCK_CALL = re.compile(r"(?<![\w.>])(?:::\s*)?flock\s*\(")
BLOCKING_COMMANDS = re.compile(r"\b(F_SETLKW|F_OFD_SETLKW|F_SETLKW64)\b")
LOCKF_CALL = re.compile(r"\blockf\s*\(")


def strip(text):
    """The text with comments and string and character literals blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
        elif c in "\"'":
            # A raw string keeps to its delimiter; others end at an unescaped quote.
            raw = re.match(r'R"([^(\s]*)\(', text[i - 1 : i + 20]) if c == '"' and i > 0 and text[i - 1] == "R" else None
            if raw:
                close = ")" + raw.group(1) + '"'
                end = text.find(close, i)
                end = n if end < 0 else end + len(close)
            else:
                end = i + 1
                while end < n and text[end] != c and text[end] != "\n":
                    end += 2 if text[end] == "\\" else 1
                end = min(end + 1, n)
            out.append(c + "\n" * text.count("\n", i, end) + c)
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out)


def arguments(code, start):
    """The text between the parenthesis at start and its match."""
    depth = 0
    for j in range(start, len(code)):
        if code[j] == "(":
            depth += 1
        elif code[j] == ")":
            depth -= 1
            if depth == 0:
                return code[start + 1 : j]
    return code[start + 1 :]


def problems(code):
    """(line, text) of each blocking lock call in the stripped code."""
    found = []

    def line_of(at):
        return code.count("\n", 0, at) + 1

    for m in FLOCK_CALL.finditer(code):
        before = code[max(0, m.start() - 7) : m.start()]
        if before.endswith("struct "):
            continue
        args = arguments(code, m.end() - 1)
        if "LOCK_NB" not in args and not re.fullmatch(r"[^,]*,\s*LOCK_UN\s*", args):
            found.append((line_of(m.start()), "flock(%s) may block" % " ".join(args.split())))
    for m in BLOCKING_COMMANDS.finditer(code):
        found.append((line_of(m.start()), "%s waits without a bound" % m.group(1)))
    for m in LOCKF_CALL.finditer(code):
        args = arguments(code, m.end() - 1)
        if re.search(r"\bF_LOCK\b", args):
            found.append((line_of(m.start()), "lockf(F_LOCK) waits without a bound"))
    return found


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    failures, files = 0, 0
    for folder, dirs, names in os.walk(root):
        relative = os.path.relpath(folder, root)
        top = relative.split(os.sep)[0]
        if top in SKIPPED or top.startswith("build"):
            dirs[:] = []
            continue
        dirs.sort()
        for name in sorted(names):
            if not name.endswith(SUFFIXES):
                continue
            path = os.path.join(folder, name)
            shown = os.path.relpath(path, root)
            files += 1
            if shown == PRIMITIVE:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                code = strip(f.read())
            for line, text in problems(code):
                print("%s:%d: %s; take it through %s" % (shown, line, text, PRIMITIVE))
                failures += 1
    if failures:
        print("%d blocking file-lock call(s)" % failures)
        return 1
    print("file locks: %d files, every lock waited for through %s" % (files, PRIMITIVE))
    return 0


if __name__ == "__main__":
    sys.exit(main())
