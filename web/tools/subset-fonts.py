#!/usr/bin/python3
"""The page's fonts: DejaVu cut down to the letters the game can show.

The full fonts are 1.4 MB of the page's download, nearly all of it scripts and symbols the game
never draws, and hinting that its rasteriser does not read. Kept: Latin, Latin-1 and Latin
Extended-A, punctuation, currency signs and arrows, and every other character the game's sources
spell in a string (the settings gear, the steering arrows), so that a new text brings its letters.

    subset-fonts.py OUT_DIR FONT_DIR SOURCE_DIR...
"""
import pathlib
import re
import sys

from fontTools import subset

KEPT = [(0x20, 0x7E), (0xA0, 0x17F), (0x2010, 0x205E), (0x20A0, 0x20BF), (0x2122, 0x2122),
        (0x2190, 0x21FF), (0x2212, 0x2212), (0xFFFD, 0xFFFD)]
LITERAL = re.compile(rb'"(?:[^"\\\n]|\\.)*"')
ESCAPE = re.compile(rb'\\x([0-9a-fA-F]{2})|\\u([0-9a-fA-F]{4})|\\U([0-9a-fA-F]{8})|\\(.)', re.S)


def spelled(text):
    """The characters of a C++ string literal's body (escapes read, octal ones left out)."""
    out = bytearray()
    pos = 0
    for m in ESCAPE.finditer(text):
        out += text[pos:m.start()]
        pos = m.end()
        if m.group(1):
            out.append(int(m.group(1), 16))
        elif m.group(2) or m.group(3):
            out += chr(int(m.group(2) or m.group(3), 16)).encode()
    out += text[pos:]
    return out.decode('utf-8', errors='ignore')


def main():
    out, fonts, sources = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3:]
    wanted = {c for lo, hi in KEPT for c in range(lo, hi + 1)}
    for folder in sources:
        for path in sorted(pathlib.Path(folder).rglob('*')):
            if path.suffix not in ('.cpp', '.h'):
                continue
            for lit in LITERAL.findall(path.read_bytes()):
                wanted.update(ord(ch) for ch in spelled(lit[1:-1]) if ord(ch) > 0x7E)
    out.mkdir(parents=True, exist_ok=True)
    options = subset.Options()
    options.hinting = False  # stb_truetype draws outlines only
    options.layout_features = ['kern']
    options.name_IDs = ['*']
    options.drop_tables += ['FFTM', 'MATH']
    for name in ('DejaVuSans.ttf', 'DejaVuSans-Bold.ttf'):
        font = subset.load_font(str(fonts / name), options)
        sub = subset.Subsetter(options)
        sub.populate(unicodes=sorted(wanted))
        sub.subset(font)
        tmp = out / (name + '.tmp')
        subset.save_font(font, str(tmp), options)
        keep(tmp, out / name)
    tmp = out / 'DejaVu-LICENSE.txt.tmp'
    tmp.write_bytes((fonts / 'DejaVu-LICENSE.txt').read_bytes())
    keep(tmp, out / 'DejaVu-LICENSE.txt')


def keep(tmp, dest):
    """Moves tmp to dest unless dest holds the same bytes (runs on every build: an unchanged
    font must not relink the game)."""
    if dest.exists() and dest.read_bytes() == tmp.read_bytes():
        tmp.unlink()
    else:
        tmp.replace(dest)


if __name__ == '__main__':
    main()
