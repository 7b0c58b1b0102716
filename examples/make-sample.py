#!/usr/bin/env python3
"""Write examples/sample.txt, the guided tour of GLANCER, byte for byte, and
examples/sample-866.txt, a short Russian text in code page 866.

The tour is a DOS text file: code page 437, CR LF line ends, a Ctrl-Z as the
last byte. It has exactly 500 lines in ten chapters of 50 lines, so that the
digit d (which shows line d * 500 / 10 + 1 at the top) opens chapter d.

The text below is written with the Unicode form of each code page 437 glyph
and turned into bytes at the end; a character that has no byte, or a byte
that cannot stand inside a line, stops the script.

The code page 866 sample shows what GLANCER_CODEPAGE=866 is for: the same
box drawing and marks as code page 437, with Cyrillic letters in place of
the accented Latin ones.

    make-sample.py            write both samples beside this script
    make-sample.py PATH       write the tour to PATH
    make-sample.py --check    exit 1 if a sample differs from what this makes
"""

import sys
import textwrap
from pathlib import Path

LINE_COUNT = 500
CHAPTER_LINES = 50
LONGEST_LINE = 499  # longer lines would be split in pieces by the viewer
TEXT_ROWS = 23
PAGE_STEP = 24
END_MARGIN = 12  # End brings the last line to this text row
BOX_INNER = 76  # inner width of the full-width boxes (79 columns in all)
LEFT_MARK = "\u25c4"  # byte 0x11
RIGHT_MARK = "\u25ba"  # byte 0x10

# Glyphs of the bytes 0x00-0x1F; 0x7F and 0x80-0xFF are added below.
CONTROL_GLYPHS = (
    " \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c"
    "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc"
)


def glyph_table(codec):
    """Return the glyph of every byte in a code page, indexed by the byte."""
    glyphs = list(CONTROL_GLYPHS)
    glyphs += [chr(b) for b in range(0x20, 0x7F)]
    glyphs.append("\u2302")
    glyphs += [bytes([b]).decode(codec) for b in range(0x80, 0x100)]
    return glyphs


# Bytes that cannot be part of a line's text: NUL shows as a blank, LF and CR
# make line ends, Ctrl-Z ends the file. A lone CR is written as "\r".
# The glyph of 0x0D is refused too, so that no CR slips in unseen.
FORBIDDEN = {0x00, 0x0A, 0x0D, 0x1A}


def byte_table(codec):
    """Return the byte of every glyph that may stand in a line of a code page."""
    byte_of = {g: b for b, g in enumerate(glyph_table(codec)) if b not in FORBIDDEN}
    byte_of[" "] = 0x20
    byte_of["\t"] = 0x09
    byte_of["\r"] = 0x0D
    return byte_of


GLYPHS = glyph_table("cp437")
BYTE_OF = byte_table("cp437")
BYTE_OF_866 = byte_table("cp866")


def encode(line, number, byte_of=None):
    """Return the bytes of one line (code page 437 unless told), refusing what cannot be."""
    byte_of = BYTE_OF if byte_of is None else byte_of
    out = bytearray()
    for ch in line:
        if ch not in byte_of:
            sys.exit(f"line {number}: {ch!r} (U+{ord(ch):04X}) has no byte that may stand in a line")
        out.append(byte_of[ch])
    return bytes(out)


# A 5-row block font for the banners, made of the full block 0xDB.
FONT = {
    "G": [" ████ ", "█     ", "█  ███", "█    █", " ████ "],
    "L": ["█    ", "█    ", "█    ", "█    ", "█████"],
    "A": [" ███ ", "█   █", "█████", "█   █", "█   █"],
    "N": ["█   █", "██  █", "█ █ █", "█  ██", "█   █"],
    "C": [" ████", "█    ", "█    ", "█    ", " ████"],
    "E": ["█████", "█    ", "████ ", "█    ", "█████"],
    "R": ["████ ", "█   █", "████ ", "█  █ ", "█   █"],
    "T": ["█████", "  █  ", "  █  ", "  █  ", "  █  "],
    "H": ["█   █", "█   █", "█████", "█   █", "█   █"],
    "D": ["████ ", "█   █", "█   █", "█   █", "████ "],
    " ": ["   ", "   ", "   ", "   ", "   "],
}


def banner(word):
    """Return the five rows of a word in the block font, letters two apart."""
    return ["  ".join(FONT[ch][row] for ch in word) for row in range(5)]


def box_row(text, align="left"):
    """Return one row of a full-width double box holding text."""
    if align == "centre":
        text = text.center(BOX_INNER)
    return " \u2551" + text.ljust(BOX_INNER) + "\u2551"


def box_top():
    """Return the top edge of a full-width double box."""
    return " \u2554" + "\u2550" * BOX_INNER + "\u2557"


def box_bottom():
    """Return the bottom edge of a full-width double box."""
    return " \u255a" + "\u2550" * BOX_INNER + "\u255d"


def heading(number, title, key):
    """Return the three-line heading box of a chapter."""
    left = f"  CHAPTER {number}  \u2502  {title.upper()}"
    right = f"key: {key}  "
    return [box_top(), box_row(left + " " * (BOX_INNER - len(left) - len(right)) + right), box_bottom()]


def para(text, indent="  "):
    """Return a paragraph wrapped to the screen, then one blank line."""
    return textwrap.wrap(text, width=78, initial_indent=indent, subsequent_indent=indent) + [""]


def subhead(title):
    """Return a section title underlined with a double line."""
    return ["  " + title.upper(), "  " + "\u2550" * len(title), ""]


def table(widths, rows, indent="  "):
    """Return a single-line box table; rows of None draw a separator."""

    def edge(left, mid, right):
        return indent + left + mid.join("\u2500" * (w + 2) for w in widths) + right

    out = [edge("\u250c", "\u252c", "\u2510")]
    for row in rows:
        if row is None:
            out.append(edge("\u251c", "\u253c", "\u2524"))
        else:
            cells = [f" {cell:<{w}} " for cell, w in zip(row, widths)]
            out.append(indent + "\u2502" + "\u2502".join(cells) + "\u2502")
    out.append(edge("\u2514", "\u2534", "\u2518"))
    return out


CHAPTERS = [
    ("Welcome", "Home"),
    ("Lines and pages", "1"),
    ("Home, End, row twelve", "2"),
    ("Jumps by tenths", "3"),
    ("Wide lines", "4"),
    ("Marked lines", "5"),
    ("Code page 437", "6"),
    ("Boxes and shades", "7"),
    ("How a file is read", "8"),
    ("Limits and the end", "9"),
]


def first_line(chapter):
    """Return the 1-based number of a chapter's first line."""
    return chapter * CHAPTER_LINES + 1


def chapter_welcome(base):
    """Chapter 0: the title page (exactly one screen) and the key card."""
    out = [box_top()]
    out += [box_row(row, "centre") for row in banner("GLANCER")]
    out.append(box_row("A viewer for DOS text files  \u00b7  sample file and guided tour", "centre"))
    out.append(box_bottom())
    out.append("")
    out.append("  This is a DOS text file: every line ends in CR LF, the last byte is Ctrl-Z,")
    out.append("  and the pictures are drawn with the characters of code page 437. It has 500")
    out.append("  lines in ten chapters of 50 lines, and each digit key opens one chapter.")
    out.append("")

    def toc_cell(chapter):
        title, key = CHAPTERS[chapter]
        return f" {key:<4} {title + ' ':\u00b7<22} {first_line(chapter):>3} "

    width = len(toc_cell(0))
    out.append("  \u250c" + "\u2500" * width + "\u252c" + "\u2500" * width + "\u2510")
    for chapter in range(5):
        out.append("  \u2502" + toc_cell(chapter) + "\u2502" + toc_cell(chapter + 5) + "\u2502")
    out.append("  \u2514" + "\u2500" * width + "\u2534" + "\u2500" * width + "\u2518")
    out.append("")
    out.append("  Up and Down move one line, Page Up and Page Down 24 lines, Left and Right")
    out.append("  10 columns. Home goes to the top, End to the bottom, Escape quits.")
    assert len(out) == TEXT_ROWS, len(out)

    skipped = base + PAGE_STEP  # the line Page Down from line 1 passes over
    out.append(f"  (This is line {skipped}. Page Down from line 1 passes over it: see chapter 1.)")
    out.append("")
    out += subhead("About this file")
    out += para(
        "GLANCER shows one DOS text file on the 80-column, 25-row text screen of a "
        "PC, here drawn in your terminal. It reads the whole file into memory, then "
        "shows 23 lines at a time between a header row (the line number, the column "
        "offset and the file name) and a status row. It never writes to the file."
    )
    out += para(
        "Each chapter of this tour says which keys to press and what you should see. "
        "This is the key card:"
    )
    out += table(
        [18, 48],
        [
            ("Up, Down", "one line back or on"),
            ("Page Up, Page Down", "24 lines back or on"),
            ("Home", "the first line at the top"),
            ("End", "the last line on the twelfth row"),
            ("1 to 9", "jump to 10 % to 90 % of the file"),
            ("Left, Right", "10 columns left or right, from 0 to 500"),
            ("Escape", "quit"),
        ],
    )
    out.append("")
    out += para(
        "The bell rings when a key tries to move past the first line, past the last "
        "line's place on the twelfth row, or past column 0 or 500. Ctrl-C does "
        "nothing here."
    )
    return out


def chapter_pages(base):
    """Chapter 1: Up, Down, Page Up, Page Down, and a ladder of numbered lines."""
    out = heading(1, "Lines and pages", "1")
    out.append("")
    out += para(
        "Up and Down move the text by one line. The Line field in the header row "
        "shows the number of the line in the top row; it starts at 1. Up at line 1 "
        "rings the bell and stays."
    )
    out += para(
        "Page Up and Page Down move by 24 lines, one more than the 23 rows of text. "
        "So the line just below the bottom row is shown on neither page when you "
        "page down, and the line just above the top row on neither page when you "
        "page up. Press Down or Up to see a line that paging passed over."
    )
    start = base + 1
    skipped = start + PAGE_STEP - 1
    out += para(
        f"Try it on the ladder: press 1, then Page Down. The top row then shows line "
        f"{start + PAGE_STEP}, and line {skipped}, the rung just below the old bottom "
        f"row, was on neither page."
    )
    while len(out) < CHAPTER_LINES - 1:
        number = base + len(out) + 1
        note = "   \u00ab passed over by Page Down from line " + str(start) if number == skipped else ""
        out.append(f"        \u255f\u2500\u2500\u2500\u2500\u2562  line {number}{note}")
    out.append("        \u2568    \u2568")
    return out


def chapter_home_end(base):
    """Chapter 2: Home, End and the twelfth row, with a map of the screen."""
    out = heading(2, "Home, End, row twelve", "2")
    out.append("")
    out += para(
        "Home brings the first line to the top row. End brings the last line of the "
        "file to the twelfth row of text and leaves the eleven rows below it blank: "
        "the text goes no further down. Neither key changes the column offset, and "
        "neither rings the bell."
    )
    out += para(
        "Down and Page Down stop at the same place. When the last line already stands "
        "on the twelfth row they ring the bell and leave the view as it is. A step "
        "that is cut short still moves: Page Down near the end rings the bell and "
        "lands on the End position, and Page Up from line 11 rings the bell and lands "
        "on line 1. A file of twelve lines or fewer never scrolls up or down."
    )
    end_top = LINE_COUNT - END_MARGIN + 1
    out.append(f"  The screen after End in this file of {LINE_COUNT} lines:")
    out.append("")
    inner = 44

    def row(text, label):
        return "    \u2502" + text.ljust(inner) + "\u2502  " + label

    out.append("    \u250c" + "\u2500" * inner + "\u2510")
    out.append(row(f" Line: {end_top}     Col: 0     File: SAMPLE.TXT", "row 1    header"))
    out.append("    \u251c" + "\u2500" * inner + "\u2524")
    out.append(row(f" line {end_top}", "row 2    text row 1"))
    out.append(row(f" line {end_top + 1}", "row 3    text row 2"))
    out.append(row("  \u00b7 \u00b7 \u00b7", ""))
    out.append(row(f" line {LINE_COUNT}, the last line of the file", "row 13   text row 12"))
    out.append(row("", "row 14   text row 13, blank"))
    out.append(row("  \u00b7 \u00b7 \u00b7", ""))
    out.append(row("", "row 24   text row 23, blank"))
    out.append("    \u251c" + "\u2500" * inner + "\u2524")
    out.append(row(" ESC=Quit     GLANCER Utility", "row 25   status"))
    out.append("    \u2514" + "\u2500" * inner + "\u2518")
    out.append("")
    out += para(
        f"Press End now: the Line field shows {end_top}, and the closing box of the "
        "tour fills the upper half of the screen. Press 2 to come back here."
    )
    return out


def chapter_tenths(base):
    """Chapter 3: the digit jumps, with a table and a bar for each digit."""
    out = heading(3, "Jumps by tenths", "3")
    out.append("")
    out += para(
        "The digits 1 to 9 jump to that many tenths of the file: the digit d puts line "
        "d x L / 10 + 1 at the top, where L is the number of lines and the division "
        "rounds down. The digits never ring the bell, and 0 is not a jump: Home does "
        "that."
    )
    out += para(
        f"This file has exactly {LINE_COUNT} lines, so the digit d shows line "
        f"{CHAPTER_LINES} x d + 1 at the top, and that is where chapter d begins. "
        "Near the end a jump stops where End would: in a file of 100 lines, 9 shows "
        "line 89 at the top, not line 91."
    )
    rows = []
    for d in range(1, 10):
        top = d * LINE_COUNT // 10 + 1
        bar = "\u2588" * (d * 3) + "\u2591" * ((10 - d) * 3)
        rows.append((f"  {d}", f"{top:>4}", bar, CHAPTERS[d][0]))
    out += table([5, 4, 30, 21], [("Digit", "Line", "How far into the file", "Chapter"), None] + rows)
    out.append("")
    out += para(
        "The jump multiplies before it divides, so it lands on the right line in a "
        "short file too: with 25 lines, 5 shows line 13 at the top (5 x 25 / 10 = 12, "
        "plus one), not line 11."
    )
    return out


def ruler(length):
    """Return a ruler line: the number of every tenth column at its place."""
    cells = bytearray(b"\xfa" * length)
    for column in range(0, length, 10):
        label = str(column).encode()
        cells[column : column + len(label)] = label
    cells[length - 3 :] = b"END"
    return cells.decode("cp437")


def panorama(width, height):
    """Return rows of a landscape, wide enough to need the Right key."""

    def wave(x, period, amplitude):
        phase = x % period
        return amplitude * abs(2 * phase - period) // period

    rows = []
    for r in range(height):
        level = height - r  # 1 at the bottom row
        line = []
        for x in range(width):
            far = 2 + wave(x, 46, 5) + wave(x + 7, 17, 1)
            near = 1 + wave(x + 20, 31, 3) + wave(x, 9, 1)
            if level <= near:
                ch = "\u2593" if level > 1 else "\u2588"
            elif level <= far:
                ch = "\u2592" if level < far else "\u2584"
            elif r == 0 and x % 37 == 5:
                ch = "\u263c" if x % 111 == 5 else "\u00b7"
            elif r == 1 and x % 29 == 11:
                ch = "\u00b7"
            else:
                ch = " "
            line.append(ch)
        rows.append("".join(line).rstrip())
    return rows


def chapter_wide(base):
    """Chapter 4: lines wider than the screen, for Left and Right."""
    out = heading(4, "Wide lines", "4")
    out.append("")
    out += para(
        "GLANCER does not wrap lines: a line longer than 80 characters runs on to the "
        "right, out of view. Right moves the view 10 columns to the right and Left "
        "10 columns back; the Col field in the header row counts the columns hidden "
        "on the left. It goes from 0 to 500, and the bell rings when a key tries to go past either end."
    )
    out += para(
        "A line holds at most 499 characters, so from column 420 on the rows end "
        "early, and at 500 every row is blank. The ruler below is 499 characters "
        "long: each number stands at the column it names, so after a press of Right "
        "the first column shows the number in the Col field."
    )
    out.append(ruler(LONGEST_LINE))
    out.append("")
    cells = 49
    out.append("\u250c" + "\u252c".join("\u2500" * 9 for _ in range(cells)) + "\u2510")
    out.append("\u2502" + "\u2502".join(f" Col {10 * k:<3} " for k in range(cells)) + "\u2502")
    out.append("\u2502" + "\u2502".join(f" Right{k:>3}" for k in range(cells)) + "\u2502")
    out.append("\u2514" + "\u2534".join("\u2500" * 9 for _ in range(cells)) + "\u2518")
    out.append("")
    out.append(
        "  This paragraph is one line of the file. Many DOS programs wrote a whole "
        "paragraph as one long line and left the wrapping to the program that showed "
        "it; GLANCER shows such a line as it is, and you read it by pressing Right. "
        "Each press moves the text by 10 columns, and Left brings it back. The Col "
        "field tells you how far you are from the left edge; Home and End move up and "
        "down but keep the column where it is."
    )
    out.append("")
    out += panorama(480, 9)
    out.append("\u2580" * 480)
    out.append("")
    out += para("Press Left until the Col field shows 0 again, or press 5 for the next chapter.")
    return out


def chapter_marks(base):
    """Chapter 5: rows coloured by the two triangles."""
    out = heading(5, "Marked lines", "5")
    out.append("")
    out += para(
        "GLANCER colours every row that holds one of the two triangles of the PC "
        "character set. A row holding the left-pointing triangle (byte 11 in "
        "hexadecimal) is drawn in yellow, a row holding the right-pointing triangle "
        "(byte 10) in light red, and a row that holds both in yellow. On a "
        "monochrome display both kinds are drawn bright. The triangle may stand "
        "anywhere in the line, even out of view: the whole row takes the colour."
    )
    out.append(f"   {LEFT_MARK}   This row holds the left-pointing triangle: yellow.")
    out.append(f"   {RIGHT_MARK}   This row holds the right-pointing triangle: light red.")
    out.append(f"   {LEFT_MARK}{RIGHT_MARK}  This row holds both: the left triangle wins, so it is yellow.")
    far = "       This row holds a right-pointing triangle far to the right, at column 300."
    out.append(far.ljust(299) + RIGHT_MARK + "  here it is.")
    out.append("       This row holds neither: black on light grey, like most of the file.")
    out.append("")
    out += para(
        "Put the triangles into your own files to pick lines out. Here is the tour's "
        "own list of tasks, with the right-pointing triangle for work done and the "
        "left-pointing one for work still to do:"
    )
    tasks = [
        (RIGHT_MARK, "Draw the title page in block letters"),
        (RIGHT_MARK, "Make every digit key open a chapter"),
        (RIGHT_MARK, "Write a ruler 499 characters long"),
        (LEFT_MARK, "Find a landscape wider than the panorama in chapter 4"),
        (RIGHT_MARK, "Chart all 256 characters of code page 437"),
        (LEFT_MARK, "Think of a joke about code pages"),
        (RIGHT_MARK, "End the file with Ctrl-Z"),
    ]
    out += [f"     {mark}  {text}" for mark, text in tasks]
    out.append("")
    out += para(
        "The marks colour whole rows only; the rest of the screen keeps its colours: "
        "light grey on blue for the header and status rows, black on light grey for "
        "the text."
    )
    return out


def chapter_chart(base):
    """Chapter 6: all 256 glyphs, and words in the accented letters."""
    out = heading(6, "Code page 437", "6")
    out.append("")
    out += para(
        "Every byte of a file is shown as its character in the PC's character set, "
        "code page 437, the bytes below 20 (hexadecimal) too: nothing in a file "
        "reaches the terminal as a control code, so no file can move the cursor or "
        "change the terminal. The chart gives every character by its byte."
    )
    out += para(
        "Four cells are empty, because those bytes cannot stand in a line: 00 (a NUL "
        "shows as a blank), 0A and 0D (the line end) and 1A (Ctrl-Z, the end of "
        "the file). The row for 10 to 1F holds both triangles, so it is drawn in "
        "yellow (chapter 5)."
    )
    hex_digits = "0123456789ABCDEF"
    out.append("      \u2554\u2550\u2550\u2550\u2550\u2564" + "\u2550" * 33 + "\u2557")
    out.append("      \u2551    \u2502 " + " ".join(hex_digits) + " \u2551")
    out.append("      \u255f\u2500\u2500\u2500\u2500\u253c" + "\u2500" * 33 + "\u2562")
    for high in range(16):
        cells = []
        for low in range(16):
            b = high * 16 + low
            cells.append(" " if b in FORBIDDEN else GLYPHS[b])
        out.append(f"      \u2551 {hex_digits[high]}0 \u2502 " + " ".join(cells) + " \u2551")
    out.append("      \u255a\u2550\u2550\u2550\u2550\u2567" + "\u2550" * 33 + "\u255d")
    out.append("")
    out.append("  Letters:  D\u00e9j\u00e0 vu in a caf\u00e9 in Z\u00fcrich: cr\u00e8me br\u00fbl\u00e9e for 4 \u00a3, se\u00f1or.")
    out.append("  Greek and mathematics:  \u03c0r\u00b2,  \u03a3 x\u00b2 \u2265 0,  \u221a2 \u2248 1.414,  \u00b190\u00b0,  \u03b1 \u2264 \u03b4 \u2261 \u03b5 \u2229 \u0398")
    out.append("  Cards and faces:  \u263a \u263b \u2665 \u2666 \u2663 \u2660   Arrows:  \u2191 \u2193 \u2190 \u2195 \u2194 \u25b2 \u25bc")
    return out


def chapter_boxes(base):
    """Chapter 7: the box-drawing pieces, shades and blocks."""
    out = heading(7, "Boxes and shades", "7")
    out.append("")
    out += para(
        "The bytes B0 to DF of code page 437 draw boxes, shades and blocks. These "
        "are all the box pieces, with their bytes:"
    )
    pieces = [b for b in range(0xB3, 0xDB)]
    for start in range(0, len(pieces), 10):
        group = pieces[start : start + 10]
        out.append("    " + "   ".join(f"{b:02X} {GLYPHS[b]}" for b in group))
    out.append("")
    out.append("    Shades:  B0 \u2591\u2591\u2591\u2591   B1 \u2592\u2592\u2592\u2592   B2 \u2593\u2593\u2593\u2593   DB \u2588\u2588\u2588\u2588")
    out.append("    Halves:  DC \u2584\u2584\u2584\u2584   DF \u2580\u2580\u2580\u2580   DD \u258c\u258c\u258c\u258c   DE \u2590\u2590\u2590\u2590")
    out.append("")
    width = 44
    shadow = "\u2592"
    title = " Save changes? "
    side = (width - len(title)) // 2
    out.append("     \u2554" + "\u2550" * side + title + "\u2550" * (width - side - len(title)) + "\u2557")
    body = [
        "",
        "   There is nothing to save: GLANCER never",
        "   writes to the file it shows.",
        "",
        "        \u250c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510   \u250c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510",
        "        \u2502   OK   \u2502   \u2502 Cancel \u2502",
        "        \u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2518   \u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2518",
    ]
    for text in body:
        out.append("     \u2551" + text.ljust(width) + "\u2551" + shadow)
    out.append("     \u255a" + "\u2550" * width + "\u255d" + shadow)
    out.append("      " + shadow * (width + 2))
    out.append("")
    out.append("    Loading lines  \u2590" + "\u2588" * 26 + "\u2591" * 14 + "\u258c  65 %")
    out.append("")
    out.append("    \u2552\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2564\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2555"
               "    \u2553\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2565\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2556")
    out.append("    \u2502 double \u2502 across \u2502    \u2551 single \u2551 across \u2551")
    out.append("    \u255e\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u256a\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2561"
               "    \u255f\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u256b\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2562")
    out.append("    \u2502 single \u2502  down  \u2502    \u2551 double \u2551  down  \u2551")
    out.append("    \u2558\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2567\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u255b"
               "    \u2559\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2568\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u255c")
    return out


def chapter_reading(base):
    """Chapter 8: line ends, Ctrl-Z, tabs, a lone carriage return."""
    out = heading(8, "How a file is read", "8")
    out.append("")
    out += para(
        "Lines may end in CR LF, as DOS writes them, or in LF alone; both look the "
        "same. The first Ctrl-Z (byte 1A) ends the text, and nothing after it is "
        "shown. This file ends with one."
    )
    out += para(
        "A tab is not expanded: it shows as a small circle in one column. The next "
        "line holds one between the brackets:"
    )
    out.append("      [\t]")
    out.append("")
    out += para(
        "A carriage return on its own inside a line sends the rest of the line back "
        "to the first column, over what stood before it. The next line holds one: the "
        "text before it is in the file, but you will not see it."
    )
    out.append("  This text is in the file, but never on the screen.\r"
               "      A carriage return brought this text back to the first column.")
    out.append("")
    out += para(
        "A NUL byte (00) shows as a blank; the rest of its line is kept. This "
        "file holds none. A last line without a line end is kept whole, but a good "
        "file ends with a line end, as this one does."
    )
    out += para("The bytes 01 to 1F show as the PC's little pictures:")
    shown = [b for b in range(0x01, 0x20) if b not in FORBIDDEN and b not in (0x10, 0x11)]
    for first in range(0, len(shown), 9):
        out.append("    " + "   ".join(f"{b:02X} {GLYPHS[b]}" for b in shown[first : first + 9]))
    out.append("    (0A, 0D and 1A cannot stand in a line; 10 and 11 are in chapter 5.)")
    out.append("")
    out += para(
        "The file name in the header row is shown in capitals, as DOS shows names, "
        "and cut at the right edge of the screen. GLANCER only reads the file: it "
        "never writes to it, nor to any other file."
    )
    return out


def chapter_limits(base):
    """Chapter 9: the limits, then the closing box that End shows."""
    out = heading(9, "Limits and the end", "9")
    out.append("")
    out += table(
        [30, 12],
        [
            ("Lines shown", "16,249"),
            ("Characters in a line", "499"),
            ("Column offset", "0 to 500"),
            ("Rows of text on the screen", "23"),
            ("The screen", "80 x 25"),
        ],
        indent="    ",
    )
    out.append("")
    out += para(
        "A file of more than 16,249 lines shows its first 16,249 lines. A line of "
        "499 characters or more is read in pieces of 499: each piece shows its first "
        "498 characters, and the rest of the line follows as the next line. GLANCER keeps "
        "the whole file in memory; if memory runs out, it shows the lines it could "
        "keep. None of this gives a message."
    )
    out += para(
        "The script examples/make-large.py writes files of any number and length of "
        "lines, to try these limits."
    )
    closing = [box_top(), box_row("")]
    closing += [box_row(row, "centre") for row in banner("THE END")]
    closing.append(box_row(""))
    closing.append(box_row("This is the last line's box: End shows it on the top twelve rows.", "centre"))
    closing.append(box_row("Press Home to start the tour again, or Escape to quit.", "centre"))
    closing.append(box_row(""))
    closing.append(box_bottom())
    assert len(closing) == END_MARGIN, len(closing)
    assert len(out) <= CHAPTER_LINES - END_MARGIN, len(out)
    out += [""] * (CHAPTER_LINES - END_MARGIN - len(out))
    return out + closing


def tour():
    """Return the 500 lines of the tour, each chapter on its tenth."""
    makers = [
        chapter_welcome,
        chapter_pages,
        chapter_home_end,
        chapter_tenths,
        chapter_wide,
        chapter_marks,
        chapter_chart,
        chapter_boxes,
        chapter_reading,
        chapter_limits,
    ]
    lines = []
    for chapter, make in enumerate(makers):
        base = chapter * CHAPTER_LINES
        part = make(base)
        if len(part) > CHAPTER_LINES:
            sys.exit(f"chapter {chapter} has {len(part)} lines, more than {CHAPTER_LINES}")
        lines += part + [""] * (CHAPTER_LINES - len(part))
    assert len(lines) == LINE_COUNT
    return lines


def russian():
    """Return the lines of the code page 866 sample."""
    lines = [
        box_top(),
        box_row("", "centre"),
        box_row("ПРОСМОТР ТЕКСТОВ DOS  \u00b7  КОДОВАЯ СТРАНИЦА 866", "centre"),
        box_row("", "centre"),
        box_bottom(),
        "",
    ]
    lines += para(
        "Этот файл записан в кодовой странице 866, как писали тексты на русских "
        "PC: строки кончаются на CR LF, последний байт Ctrl-Z. Рамки, тени и "
        "значки те же, что в странице 437, а на месте латинских букв с "
        "ударениями стоят русские буквы."
    )
    lines += [
        f"  {RIGHT_MARK} Строка с меткой справа: в ней байт 0x10, и она выделена цветом.",
        "    Обычная строка между двумя отмеченными.",
        f"  {LEFT_MARK} Строка с меткой слева: байт 0x11 тоже выделяет строку.",
        "",
    ]
    lines += table(
        [10, 36],
        [
            ["Клавиша", "Действие"],
            None,
            ["\u2191 \u2193", "строка вверх или вниз"],
            ["PgUp PgDn", "страница вверх или вниз"],
            ["1 .. 9", "десятая часть файла"],
            ["Esc", "выход"],
        ],
    )
    lines += ["", "  \u2591\u2591\u2592\u2592\u2593\u2593\u2588\u2588  Ёлки, ёжики и щёголи  \u2588\u2588\u2593\u2593\u2592\u2592\u2591\u2591"]
    return lines


def file_bytes(lines, byte_of):
    """Return a whole file: the lines in a code page, CR LF, Ctrl-Z."""
    out = bytearray()
    for number, line in enumerate(lines, start=1):
        line = line.rstrip(" ")
        data = encode(line, number, byte_of)
        if len(data) > LONGEST_LINE:
            sys.exit(f"line {number} has {len(data)} characters, more than {LONGEST_LINE}")
        out += data + b"\r\n"
    out += b"\x1a"
    return bytes(out)


def sample_bytes():
    """Return the whole tour: the lines in code page 437, CR LF, Ctrl-Z."""
    return file_bytes(tour(), BYTE_OF)


def main(argv):
    """Write the samples, or check the committed ones."""
    here = Path(__file__).resolve().parent
    default = here / "sample.txt"
    samples = {default: sample_bytes(), here / "sample-866.txt": file_bytes(russian(), BYTE_OF_866)}
    if argv[1:] == ["--check"]:
        status = 0
        for path, data in samples.items():
            if not path.exists() or path.read_bytes() != data:
                print(f"{path} is out of date: run {Path(argv[0]).name}", file=sys.stderr)
                status = 1
        return status
    if len(argv) > 2 or (len(argv) == 2 and argv[1].startswith("-")):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    if len(argv) == 2:
        Path(argv[1]).write_bytes(samples[default])
        return 0
    for path, data in samples.items():
        path.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
