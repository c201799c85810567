# SPDX-License-Identifier: MIT
# Writes reference values as named blocks that the C++ tests read (tests/core/NumericReference.h).
#
# Format: a line "@<name> <rows> <cols>" followed by <rows> lines of <cols> numbers; "#" starts a comment line.
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.normpath(os.path.join(HERE, "..", "data", "core"))


def data_path(unit, name):
    folder = os.path.join(DATA, unit)
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, name)


class BlockWriter:
    def __init__(self, path, header):
        self.path = path
        self.out = open(path, "w", newline="\n")
        for line in header.strip().splitlines():
            self.out.write("# " + line + "\n")

    def block(self, name, rows):
        rows = [list(r) for r in rows]
        cols = len(rows[0]) if rows else 0
        self.out.write("@%s %d %d\n" % (name, len(rows), cols))
        for r in rows:
            self.out.write(" ".join(fmt(v) for v in r) + "\n")

    def vector(self, name, values):
        self.block(name, [[v] for v in values])

    def scalar(self, name, value):
        self.block(name, [[value]])

    def close(self):
        self.out.close()
        print("wrote", self.path)


def fmt(v):
    """Shortest text that reads back to the same value: as float32 when the value is one (matrix cells),
    else as a double (17 significant digits at most)."""
    if isinstance(v, int):
        return str(v)
    v = float(v)
    if v == int(v) and abs(v) < 1e15:
        return str(int(v))
    import numpy as np
    if float(np.float32(v)) == v:
        return repr(float(np.format_float_positional(np.float32(v), unique=True, trim="-")))
    return repr(v)
