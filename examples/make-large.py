#!/usr/bin/env python3
"""Write a large plain text file for GLANCER's benchmarks and tests.

    make-large.py OUTPUT LINES WIDTH [SIZE] [--lf] [--ctrl-z]

OUTPUT   the file to write
LINES    the number of lines; 0 means no limit (SIZE must then be given)
WIDTH    the characters in each line, line end not counted
SIZE     stop after exactly SIZE bytes, even inside a line; with LINES > 0
         the file also stops after LINES lines, whichever comes first
--lf     end lines with LF alone (the default is CR LF, as DOS writes them)
--ctrl-z write a Ctrl-Z after the last line (within SIZE, if given)

Line n (counted from 1) begins with its number and a blank; every other
character is the last digit of its 0-based column, so the character at
column c is str(c % 10) wherever no number stands. So a test can tell from
any row which line and which column it shows.
"""

import sys

CHUNK_BYTES = 1 << 20  # written in pieces of about this size


def write_file(path, lines, width, size, line_end, ctrl_z):
    """Write the file and return how many bytes it holds."""
    ruler = "".join(str(c % 10) for c in range(width + 24))
    written = 0
    number = 0
    pending = []
    pending_bytes = 0
    with open(path, "wb") as out:

        def emit(data):
            nonlocal written, pending_bytes
            if size is not None:
                data = data[: size - written]
            pending.append(data)
            pending_bytes += len(data)
            written += len(data)
            if pending_bytes >= CHUNK_BYTES:
                out.write(b"".join(pending))
                pending.clear()
                pending_bytes = 0

        while (lines == 0 or number < lines) and (size is None or written < size):
            number += 1
            prefix = f"{number} "
            text = (prefix + ruler[len(prefix) : width])[:width]
            emit(text.encode("ascii") + line_end)
        if ctrl_z and (size is None or written < size):
            emit(b"\x1a")
        out.write(b"".join(pending))
    return written


def main(argv):
    """Parse the arguments and write the file."""
    flags = {a for a in argv[1:] if a.startswith("--")}
    args = [a for a in argv[1:] if not a.startswith("--")]
    unknown = flags - {"--lf", "--ctrl-z"}
    if unknown or len(args) not in (3, 4):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        lines, width = int(args[1]), int(args[2])
        size = int(args[3]) if len(args) == 4 else None
    except ValueError:
        print("LINES, WIDTH and SIZE are whole numbers", file=sys.stderr)
        return 2
    if lines < 0 or width < 0 or (size is not None and size < 0):
        print("LINES, WIDTH and SIZE cannot be negative", file=sys.stderr)
        return 2
    if lines == 0 and size is None:
        print("LINES 0 needs a SIZE", file=sys.stderr)
        return 2
    line_end = b"\n" if "--lf" in flags else b"\r\n"
    write_file(args[0], lines, width, size, line_end, "--ctrl-z" in flags)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
