#!/usr/bin/env python3
"""Turns the per-code-unit index code tables of the two "General" sort orders into the compact
run tables the Access engine's text key encoder reads.

Usage: collation_gen.py DATA_FOLDER OUTPUT_CPP

DATA_FOLDER holds index_codes_genleg.txt, index_codes_ext_genleg.txt (General Legacy) and
index_codes_gen.txt, index_codes_ext_gen.txt (General): one line per UTF-16 code unit, 0x0000-0x00FF
in the small file and 0x0100-0xFFFF without the surrogates in the "ext" file. A line is a class
letter followed by hex fields separated by commas:

  S<inline>                    simple: inline weight bytes only
  I<inline>,<extra>            international: inline bytes and an extra (accent) weight
  U<bytes>                     unprintable: no inline bytes, a record at the end of the key
  P<modifier>                  adds <modifier> to the previous extra weight
  Z<inline>,<extra>,<1 or ''>  international with a two-bit flag: 2 for "1", 3 otherwise
  X                            ignored
  G                            only meaningful to the Jet 3 sort order; ignored here

A hex field of odd length has an implied leading zero ("803" is 08 03).

Consecutive code units whose lines share the class, the extra bytes and the flag, and whose
inline bytes (read as one big-endian number of the same width) grow by a constant step, become
one run.

Surrogate code units are not listed. Access weighs each unit of a pair on its own, as an
international character: two inline bytes and the extra byte 3F. The inline bytes count through
a block of nine lead bytes B0-B8 (the gap the General table leaves between the private use area
and Hangul), trail bytes 02-FF only: high surrogates from B0 02 upwards, low surrogates so that
the last one, DFFF, ends the block at B8 FF. Checked against the keys Access 2010 wrote for
U+D83D followed by U+DE00-U+DE4F; the General Legacy order is given the same weights, for want of
a file that shows otherwise.
"""

import os
import sys

ORDERS = [
    ("GeneralLegacy", "index_codes_genleg.txt", "index_codes_ext_genleg.txt"),
    ("General", "index_codes_gen.txt", "index_codes_ext_gen.txt"),
]

CLASS_NAMES = {
    "S": "kSimple",
    "I": "kInternational",
    "U": "kUnprintable",
    "P": "kModifier",
    "Z": "kFlagged",
    "X": "kIgnored",
    "G": "kIgnored",
}

# Short local names the generated rows use for the classes.
CLASS_ALIASES = ["S", "I", "U", "P", "Z", "X"]

SURROGATE_FIRST = 0xD800
LOW_SURROGATE_FIRST = 0xDC00
SURROGATE_LAST = 0xDFFF
SURROGATE_LEAD = 0xB0
SURROGATE_LEADS = 9
TRAIL_FIRST = 0x02
TRAILS_PER_LEAD = 0x100 - TRAIL_FIRST
SURROGATE_EXTRA = b"\x3f"


def hex_bytes(field):
    if field == "":
        return b""
    if len(field) % 2:
        field = "0" + field
    return bytes.fromhex(field)


def parse_line(line):
    """(class letter, main bytes, extra bytes, flag) of one table line."""
    letter, fields = line[0], line[1:].split(",")
    if letter not in CLASS_NAMES:
        raise ValueError("unknown class in line %r" % line)
    main = hex_bytes(fields[0]) if fields[0] else b""
    extra = b""
    flag = 0
    if letter == "I":
        extra = hex_bytes(fields[1])
    elif letter == "Z":
        extra = hex_bytes(fields[1])
        flag = 2 if len(fields) > 2 and fields[2] == "1" else 3
    elif letter == "P":
        if len(main) != 1:
            raise ValueError("a modifier line needs one byte: %r" % line)
    elif letter in "XG":
        main = b""
    if len(fields) > {"I": 2, "Z": 3}.get(letter, 1):
        raise ValueError("too many fields in line %r" % line)
    return letter, main, extra, flag


def read_lines(path, count):
    with open(path, encoding="ascii") as f:
        lines = [line.strip() for line in f if line.strip()]
    if len(lines) != count:
        raise ValueError("%s: %d lines, expected %d" % (path, len(lines), count))
    return lines


def surrogate_weight(unit):
    """The two inline bytes of a surrogate code unit (see the module notes)."""
    if unit < LOW_SURROGATE_FIRST:
        ordinal = unit - SURROGATE_FIRST
    else:
        ordinal = SURROGATE_LEADS * TRAILS_PER_LEAD - (SURROGATE_LAST + 1 - unit)
    return bytes([SURROGATE_LEAD + ordinal // TRAILS_PER_LEAD,
                  TRAIL_FIRST + ordinal % TRAILS_PER_LEAD])


def code_units(folder, small, ext):
    """(class letter, main, extra, flag) for each of the 65536 code units."""
    lines = read_lines(os.path.join(folder, small), 0x100)
    lines += read_lines(os.path.join(folder, ext),
                        0x10000 - 0x100 - (SURROGATE_LAST - SURROGATE_FIRST + 1))
    units = []
    listed = iter(lines)
    for unit in range(0x10000):
        if SURROGATE_FIRST <= unit <= SURROGATE_LAST:
            units.append(("I", surrogate_weight(unit), SURROGATE_EXTRA, 0))
        else:
            units.append(parse_line(next(listed)))
    return units


def build_runs(units):
    """List of [first unit, letter, main, extra, flag, step]."""
    runs = []
    for unit, (letter, main, extra, flag) in enumerate(units):
        if runs:
            run = runs[-1]
            first, r_letter, r_main, r_extra, r_flag, step = run
            if (r_letter, r_extra, r_flag, len(r_main)) == (letter, extra, flag, len(main)):
                base = int.from_bytes(r_main, "big")
                value = int.from_bytes(main, "big")
                distance = unit - first
                if distance == 1 and -2**31 <= value - base < 2**31:
                    run[5] = value - base
                    continue
                if distance > 1 and value - base == step * distance:
                    continue
        runs.append([unit, letter, main, extra, flag, 0])
    return runs


class BytePool:
    def __init__(self):
        self.data = bytearray()

    def add(self, chunk):
        if not chunk:
            return 0
        at = self.data.find(chunk)
        if at < 0:
            at = len(self.data)
            self.data += chunk
        return at


def check(units, runs):
    """Expands the runs again and compares them with the table lines."""
    for index, (first, letter, main, extra, flag, step) in enumerate(runs):
        end = runs[index + 1][0] if index + 1 < len(runs) else 0x10000
        for unit in range(first, end):
            value = int.from_bytes(main, "big") + step * (unit - first)
            expanded = value.to_bytes(len(main), "big") if main else b""
            want = units[unit]
            got = (letter, expanded, extra, flag)
            if CLASS_NAMES[got[0]] != CLASS_NAMES[want[0]] or got[1:] != want[1:]:
                raise AssertionError("run expansion differs at unit %04X" % unit)


def emit_order(name, runs, out):
    pool = BytePool()
    rows = []
    for first, letter, main, extra, flag, step in runs:
        if len(main) > 16 or len(extra) > 255 or len(pool.data) > 0xFFFF:
            raise ValueError("weights too long at unit %04X" % first)
        rows.append("{0x%04X,k%s,%d,%d,%d,%d,%d,%d}" % (
            first, "X" if letter == "G" else letter, len(main), len(extra), flag, pool.add(main),
            pool.add(extra), step))
    page_runs = []
    at = 0
    for page in range(256):
        while at + 1 < len(runs) and runs[at + 1][0] <= page << 8:
            at += 1
        page_runs.append(at)
    page_runs.append(len(runs))

    out.append("const CollationRun k%sRuns[] = {" % name)
    for i in range(0, len(rows), 6):
        out.append("    " + ",".join(rows[i:i + 6]) + ",")
    out.append("};")
    out.append("")
    out.append("const std::uint8_t k%sBytes[] = {" % name)
    data = pool.data
    for i in range(0, len(data), 16):
        out.append("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ",")
    out.append("};")
    out.append("")
    out.append("const std::uint16_t k%sPageRuns[] = {" % name)
    for i in range(0, len(page_runs), 12):
        out.append("    " + ", ".join(str(v) for v in page_runs[i:i + 12]) + ",")
    out.append("};")
    out.append("")
    return len(runs), len(data)


def StaticTableLines(name):
    """The table's definition, wrapped the way the project's formatter wraps it at 100 columns."""
    line = "  static const CollationTable table{k%sRuns, k%sBytes, k%sPageRuns};" % (name, name, name)
    if len(line) <= 100:
        return [line]
    head = "  static const CollationTable table{k%sRuns, k%sBytes," % (name, name)
    return [head, " " * len("  static const CollationTable table{") + "k%sPageRuns};" % name]


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: collation_gen.py DATA_FOLDER OUTPUT_CPP\n")
        return 2
    folder, output = argv[1], argv[2]
    out = [
        "// generated by tools/collation_gen; do not edit.",
        "// Index code runs of the General Legacy and General text sort orders (see NOTICE for the",
        "// origin of the data).",
        "",
        "#include \"accessdb/collation/collation_tables.h\"",
        "",
        "namespace vellutab::accessdb {",
        "",
        "namespace {",
        "",
        "// clang-format off",
    ]
    for alias in CLASS_ALIASES:
        out.append("constexpr CodeClass k%s = CodeClass::%s;" % (alias, CLASS_NAMES[alias]))
    out.append("")
    sizes = {}
    for name, small, ext in ORDERS:
        units = code_units(folder, small, ext)
        runs = build_runs(units)
        check(units, runs)
        sizes[name] = emit_order(name, runs, out)
    out += [
        "// clang-format on",
        "",
        "}  // namespace",
        "",
    ]
    for name, _, _ in ORDERS:
        out += [
            "const CollationTable& %sTable() {" % name,
            *StaticTableLines(name),
            "  return table;",
            "}",
            "",
        ]
    out.append("}  // namespace vellutab::accessdb")
    with open(output, "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")
    for name, (run_count, byte_count) in sizes.items():
        print("%s: %d runs, %d pooled bytes" % (name, run_count, byte_count))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
