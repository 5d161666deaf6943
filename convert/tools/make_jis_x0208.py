#!/usr/bin/env python3
"""Writes convert/jis_x0208.h: the characters of JIS X 0208 as the GNU C
library's EUC-JP converter maps them, row by row as the standard's chart
shows them.

The program once asked iconv for this table at every start; MinGW has no
iconv, so the table is written down instead, from the converter that was
the reference. A cell is kept when its EUC-JP code decodes to one BMP
character beyond ASCII and that character encodes back to the same code;
half-width katakana (SS2) and JIS X 0212 (SS3) were never part of it.

Run on Linux with glibc:  python3 convert/tools/make_jis_x0208.py > convert/jis_x0208.h
tests/euc_jp_table_test.cpp checks the result against the same converter.
"""
import ctypes
import ctypes.util
import sys
import unicodedata

CELLS = 94
RUN_LINE = 40  # characters per source line of a long run


class Iconv:
    def __init__(self, to, frm):
        libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        libc.iconv_open.restype = ctypes.c_void_p
        libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        libc.iconv.restype = ctypes.c_size_t
        libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4
        self.libc = libc
        self.cd = libc.iconv_open(to.encode(), frm.encode())
        if self.cd == ctypes.c_void_p(-1).value:
            sys.exit(f"make_jis_x0208: no converter from {frm} to {to}")

    def __call__(self, data):
        """The converted bytes, or None when `data` has no whole form."""
        self.libc.iconv(self.cd, None, None, None, None)
        inbuf = ctypes.create_string_buffer(data, len(data))
        outbuf = ctypes.create_string_buffer(16)
        inp = ctypes.c_void_p(ctypes.addressof(inbuf))
        outp = ctypes.c_void_p(ctypes.addressof(outbuf))
        inleft, outleft = ctypes.c_size_t(len(data)), ctypes.c_size_t(16)
        failed = self.libc.iconv(self.cd, ctypes.byref(inp), ctypes.byref(inleft),
                                 ctypes.byref(outp), ctypes.byref(outleft)) == ctypes.c_size_t(-1).value
        if failed or inleft.value:
            return None
        return outbuf.raw[:16 - outleft.value]


def cell_character(decode, encode, row, cell):
    euc = bytes([0xA0 + row, 0xA0 + cell])
    utf8 = decode(euc)
    if utf8 is None:
        return None
    text = utf8.decode("utf-8", errors="replace")
    if len(text) != 1 or not 0x80 <= ord(text) < 0x10000 or encode(utf8) != euc:
        return None
    return text


def runs(decode, encode):
    """(row, first cell, characters) for each run of assigned cells."""
    for row in range(1, CELLS + 1):
        run_start, chars = None, ""
        for cell in range(1, CELLS + 2):
            ch = cell_character(decode, encode, row, cell) if cell <= CELLS else None
            if ch is not None:
                if run_start is None:
                    run_start = cell
                chars += ch
            elif run_start is not None:
                yield row, run_start, chars
                run_start, chars = None, ""


def literal(chars):
    # Spaces and anything else a reader cannot see are written as escapes.
    return "".join(c if unicodedata.category(c)[0] not in "ZC" else f"\\u{ord(c):04X}" for c in chars)


def main():
    decode, encode = Iconv("UTF-8", "EUC-JP"), Iconv("EUC-JP", "UTF-8")
    out = sys.stdout
    out.write("""\
// JIS X 0208 as the GNU C library's EUC-JP converter maps it: each run of
// assigned cells as (row, first cell, its characters), rows and cells
// counted from 1 as the standard's chart counts them. Cell (r, c) has the
// EUC-JP code (0xA0 + r, 0xA0 + c).
//
// Written by convert/tools/make_jis_x0208.py; run it again rather than
// editing this file.
#pragma once

#include <string_view>

namespace tavelio {

struct JisRun {
  int row;
  int first_cell;
  std::u16string_view chars;
};

inline constexpr JisRun kJisX0208[] = {
""")
    for row, first, chars in runs(decode, encode):
        pieces = [chars[i:i + RUN_LINE] for i in range(0, len(chars), RUN_LINE)]
        indent = " " * len(f"    {{{row}, {first}, ")
        body = f"\n{indent}".join(f'u"{literal(p)}"' for p in pieces)
        out.write(f"    {{{row}, {first}, {body}}},\n")
    out.write("""\
};

}  // namespace tavelio
""")


if __name__ == "__main__":
    main()
