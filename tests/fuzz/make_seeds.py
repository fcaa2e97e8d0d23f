#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora. corpus/ (vornc's and vorncheck's targets): the golden
programs, and one source per row of the statement, scanner and reading tables (the rows' source
lines or bytes, taken from the string literals of the tables; rows built with std::string(...)
keep only their literals). corpus-asm/: the golden programs' assembly, every_opcode.asm, the
programs in the Motorola conventions, the target monitor, the assembler guide's examples, and a program of two files. With --tools BIN
(a folder holding vornc and vornasm), also corpus-image/ (each example and golden program that
assembles, as S-records, Intel HEX and binary, behind the target's first byte) and corpus-sim/
(each one's binary image behind the simulator target's four bytes, with the built-in services,
and its S-records with the monitor on the ACIA machine)."""
import argparse
import pathlib
import re
import shutil
import subprocess
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
TESTS = HERE.parent
ROOT = TESTS.parent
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


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir()
    return folder


def asm_corpus():
    folder = fresh(HERE / "corpus-asm")
    for program in sorted((TESTS / "golden").glob("*.asm")):
        shutil.copy(program, folder / ("golden_" + program.name))
    shutil.copy(TESTS / "vornasm" / "every_opcode.asm", folder / "every_opcode.asm")
    shutil.copy(ROOT / "target" / "monitor.asm", folder / "monitor.asm")
    for program in sorted((TESTS / "vornasm" / "motorola").glob("*.asm")):
        shutil.copy(program, folder / ("motorola_" + program.name))
    guide = (ROOT / "docs" / "ASSEMBLER.md").read_text()
    for m in re.finditer(r"```asm ([a-z0-9_.]+)\n(.*?)```", guide, re.S):
        (folder / ("guide_" + m.group(1))).write_text(m.group(2))
    # Two files, as the target splits them: a form feed at the start of a line.
    two = (TESTS / "golden" / "everything.asm").read_bytes() + b"\f" + (ROOT / "target" / "monitor.asm").read_bytes()
    (folder / "two_files_program_and_monitor.asm").write_bytes(two)


def image_corpora(tools):
    images, sims = fresh(HERE / "corpus-image"), fresh(HERE / "corpus-sim")
    programs = sorted((ROOT / "examples").glob("*.bas")) + sorted((TESTS / "golden").glob("*.bas"))
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        for program in programs:
            name = program.stem
            asm = work / (name + ".asm")
            subprocess.run([tools / "vornc", program, asm], stdout=subprocess.DEVNULL, check=False)
            for extension, pick in ((".s19", 0), (".hex", 1), (".bin", 2)):
                out = work / (name + extension)
                if subprocess.run([tools / "vornasm", "-o", out, asm], stderr=subprocess.DEVNULL).returncode != 0:
                    break
                # The first byte picks the format (its value modulo 3) and, for a binary file,
                # the origin ($0100 for 0x02 + 0x10 = 0x12: the high nibble is the page).
                first = {0: 0x03, 1: 0x04, 2: 0x02}[pick]
                (images / (name + extension)).write_bytes(bytes([first]) + out.read_bytes())
            else:
                body = (work / (name + ".bin")).read_bytes()
                # Built-in services from $0100; the bare processor with the ACIA at $8004.
                (sims / (name + "_services")).write_bytes(bytes([0x00, 0x01, 0x80, 0x04]) + body)
                # With the monitor, as S-records (0x10): the image spans the vectors.
                monitor = work / (name + "_monitor.s19")
                if subprocess.run([tools / "vornasm", "--monitor", "-o", monitor, asm],
                                  stderr=subprocess.DEVNULL).returncode == 0:
                    (sims / (name + "_acia")).write_bytes(bytes([0x11, 0x01, 0x80, 0x04]) + monitor.read_bytes())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tools", type=pathlib.Path, help="the folder holding vornc and vornasm")
    arguments = parser.parse_args()
    asm_corpus()
    if arguments.tools:
        image_corpora(arguments.tools.resolve())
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
