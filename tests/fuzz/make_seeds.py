#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: the golden programs, and one source per row of the
statement, scanner and reading tables (the rows' source lines or bytes, taken from the
string literals of the tables; rows built with std::string(...) keep only their literals)."""
import pathlib
import re
import shutil

HERE = pathlib.Path(__file__).resolve().parent
TESTS = HERE.parent
CORPUS = HERE / "corpus"
DECLARATIONS = ["defint total;", "defint count;", "defint step;", "defchar flag;", "defchar other;"]
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
ESCAPES = {"t": "\t", "r": "\r", "n": "\n", '"': '"', "\\": "\\", "'": "'"}


def decode(literal):
    out, i = [], 0
    while i < len(literal):
        c = literal[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        e = literal[i + 1]
        if e == "x":
            m = re.match(r"[0-9a-fA-F]+", literal[i + 2:])
            out.append(chr(int(m.group(0), 16)))
            i += 2 + len(m.group(0))
        elif e.isdigit():
            m = re.match(r"[0-7]{1,3}", literal[i + 1:])
            out.append(chr(int(m.group(0), 8)))
            i += 1 + len(m.group(0))
        else:
            out.append(ESCAPES[e])
            i += 2
    return "".join(out)


def braced(text, start):
    """The text of the brace group that opens at text[start], strings respected."""
    depth, i = 0, start
    while True:
        m = LITERAL.match(text, i)
        if m:
            i = m.end()
            continue
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[start + 1:i]
        i += 1


def rows(path, pattern):
    text = path.read_text()
    for m in re.finditer(pattern, text):
        yield m.group(1), m.group(0).startswith("Declared"), braced(text, m.end() - 1)


def write(name, data):
    (CORPUS / name).write_bytes(data.encode("latin-1"))


def main():
    shutil.rmtree(CORPUS, ignore_errors=True)
    CORPUS.mkdir()
    for program in sorted((TESTS / "golden").glob("*.bas")):
        shutil.copy(program, CORPUS / ("golden_" + program.name))
    for name, declared, group in rows(TESTS / "statements_test.cpp", r'(?:Declared\(|\{)"([a-z0-9_]+)",\s*\{'):
        lines = (DECLARATIONS if declared else []) + [decode(s) for s in LITERAL.findall(group)]
        write("statement_" + name, "".join(line + "\r\n" for line in lines))
    for name, _, group in rows(TESTS / "scanner_test.cpp", r'\{"([a-z0-9_]+)",\s*\{'):
        # The earlier lines, then the line itself: the first literals of the row.
        lines = [decode(s) for s in LITERAL.findall(group)]
        write("scanner_" + name, "".join(line + "\r\n" for line in lines[:3]))
    text = (TESTS / "reading_test.cpp").read_text()
    for m in re.finditer(r'\{"([a-z0-9_]+)",\s*"((?:[^"\\]|\\.)*)"', text):
        write("reading_" + m.group(1), decode(m.group(2)))


if __name__ == "__main__":
    main()
