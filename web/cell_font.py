#!/usr/bin/env python3
"""The page's cell font, from Debian's unifont: cut down to the characters the package shows,
its line 17 pixels high (the 16 of a glyph and one below them, the row the terminal's cells have
for the graphics screen), and the box-drawing and block characters drawn down into that row, so
that their lines meet from one row of the screen to the next.

    cell_font.py SOURCE.otf OUTPUT.otf U+0020-007E,U+0400-045F,...
"""
import logging
import sys

from fontTools import subset
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.ttLib import TTFont

PIXEL = 4  # font units to a pixel: unifont's em of 64 is its 16 rows
ASCENT = 56
DESCENT = 8  # below the baseline: the glyph's lowest row ends here
REACHING_DOWN = range(0x2500, 0x25A0)  # box drawing, block elements


class DownIntoTheNextRow:
    """Passes a glyph's outline on with every point on its lowest edge a pixel lower."""

    def __init__(self, out):
        self.out = out

    def _point(self, point):
        x, y = point
        return (x, y - PIXEL if y == -DESCENT else y)

    def moveTo(self, point):
        self.out.moveTo(self._point(point))

    def lineTo(self, point):
        self.out.lineTo(self._point(point))

    def curveTo(self, *points):
        self.out.curveTo(*map(self._point, points))

    def qCurveTo(self, *points):
        self.out.qCurveTo(*[p and self._point(p) for p in points])

    def closePath(self):
        self.out.closePath()

    def endPath(self):
        self.out.endPath()

    def addComponent(self, name, transformation):
        self.out.addComponent(name, transformation)


def unicodes_of(ranges):
    found = []
    for part in ranges.split(','):
        first, _, last = part.removeprefix('U+').partition('-')
        found.extend(range(int(first, 16), int(last or first, 16) + 1))
    return found


def cut_down(font, unicodes):
    options = subset.Options()
    options.prune_unicode_ranges = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)


def line_of_17(font):
    descent = DESCENT + PIXEL
    font['hhea'].ascent, font['hhea'].descent, font['hhea'].lineGap = ASCENT, -descent, 0
    os2 = font['OS/2']
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ASCENT, -descent, 0
    os2.usWinAscent, os2.usWinDescent = ASCENT, descent


def reach_down(font):
    glyphs = font.getGlyphSet()
    strings = font['CFF '].cff.topDictIndex[0].CharStrings
    for code, name in font.getBestCmap().items():
        if code not in REACHING_DOWN:
            continue
        old = strings[name]
        old.decompile()
        pen = T2CharStringPen(None, glyphs)
        glyphs[name].draw(DownIntoTheNextRow(pen))
        new = pen.getCharString(private=old.private, globalSubrs=old.globalSubrs)
        # The advance as the old one had it, encoded against the private dict's nominal width.
        if old.width != old.private.defaultWidthX:
            new.program.insert(0, old.width - old.private.nominalWidthX)
        strings[name] = new


def main(source, output, ranges):
    logging.getLogger('fontTools').setLevel(logging.ERROR)  # unifont's dates are 0
    font = TTFont(source)
    cut_down(font, unicodes_of(ranges))
    line_of_17(font)
    reach_down(font)
    font.save(output)


if __name__ == '__main__':
    main(*sys.argv[1:])
