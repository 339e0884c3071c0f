#!/usr/bin/env python3
"""Makes damaged shows from a good one, for the damaged-show sweep.

    damage.py GOOD_SHOW OUT_DIR COUNT SEED

Writes OUT_DIR/case-SEED-N (N = 0 .. COUNT-1, executable) and prints one line per case:
its file name and what was done to it. Case N of a seed is always the same show, so a
case is replayed by giving the same good show, seed and a count above N.

Only the package is damaged (the bytes from the trailer's start offset on); the player
itself stays intact. The kinds, taken in turn:
  flip       a few bits flipped anywhere in the package
  burst      a run of bytes overwritten (random, zero or 0xFF)
  structure  one number of the database's structure set to an extreme value: the
             table count or a table's position in the directory, a table header's
             record tab position, record total, field or index count, a field's type
             or size, or a record tab item (a record's position)
  blob       bytes in the middle of the package's later part (stored pictures, music
             and thumbnails) garbled, the structure left alone
  truncate   the package cut short; half of the cuts keep a valid trailer pointing at
             what is left
"""
import os
import random
import struct
import sys

# Layout of the database (the engine's format constants).
DIRECTORY_POS = 2789
DIR_POSITIONS = 8
TABLE_HEADER_SIZE = 4821
TH_RECORD_TAB_POS = 33
TH_RECORD_TOTAL = 37
TH_FIELD_COUNT = 45
TH_FIELDS = 49
TH_INDEX_COUNT = 4177
FIELD_ENTRY_SIZE = 43
FE_TYPE = 33
FE_SIZE = 34

KINDS = ["flip", "burst", "structure", "blob", "truncate"]
EXTREMES = [0, -1, 1, 0x7FFFFFFF, -0x80000000, 96, 97, 2011, 0x10000]


def le32(b, pos):
    return struct.unpack_from("<i", b, pos)[0]


def put32(b, pos, v):
    if 0 <= pos <= len(b) - 4:
        struct.pack_into("<i", b, pos, v)


def trailer_start(show):
    start, check = struct.unpack_from("<ii", show, len(show) - 8)
    return start, check - start  # the check difference, to write trailers of our own


def structure(b, start, end, rng):
    """Sets one structural number to an extreme value; returns what it did."""
    db = lambda p: start + p  # database position to file position
    count = le32(b, db(DIRECTORY_POS))
    tables = [le32(b, db(DIRECTORY_POS + DIR_POSITIONS + 4 * i)) for i in range(max(0, min(count, 8)))]
    tables = [t for t in tables if 0 < t and db(t) + TABLE_HEADER_SIZE <= end]
    value = rng.choice(EXTREMES + [rng.randrange(-1000, end - start + 1000)])
    what = rng.randrange(8)
    if what == 0 or not tables:
        put32(b, db(DIRECTORY_POS), value)
        return "table count := %d" % value
    t = rng.randrange(len(tables))
    h = db(tables[t])
    if what == 1:
        put32(b, db(DIRECTORY_POS + DIR_POSITIONS + 4 * t), value)
        return "table %d position := %d" % (t, value)
    if what == 2:
        put32(b, h + TH_RECORD_TAB_POS, value)
        return "table %d record tab := %d" % (t, value)
    if what == 3:
        put32(b, h + TH_RECORD_TOTAL, value)
        return "table %d record total := %d" % (t, value)
    if what == 4:
        put32(b, h + rng.choice([TH_FIELD_COUNT, TH_INDEX_COUNT]), value)
        return "table %d field/index count := %d" % (t, value)
    fields = max(0, min(le32(b, h + TH_FIELD_COUNT), 96))
    if what == 5 and fields:
        f = rng.randrange(fields)
        e = h + TH_FIELDS + f * FIELD_ENTRY_SIZE
        b[e + FE_TYPE] = rng.randrange(256)
        put32(b, e + FE_SIZE, value)
        return "table %d field %d type := %d, size := %d" % (t, f, b[e + FE_TYPE], value)
    # A record tab item: the position of one record's block.
    tab = le32(b, h + TH_RECORD_TAB_POS)
    total = le32(b, h + TH_RECORD_TOTAL)
    if 0 < tab and db(tab) + 4 + 5 * max(total, 1) <= end and total > 0:
        r = rng.randrange(min(total, 1024))
        put32(b, db(tab) + 4 + 5 * r, value)
        return "table %d record %d position := %d" % (t, r, value)
    put32(b, h + TH_RECORD_TOTAL, value)
    return "table %d record total := %d" % (t, value)


def make_case(good, seed, n):
    rng = random.Random("%d/%d" % (seed, n))
    b = bytearray(good)
    start, diff = trailer_start(good)
    end = len(b) - 8  # the package's last byte + 1
    kind = KINDS[n % len(KINDS)]
    if kind == "flip":
        k = rng.randrange(1, 17)
        for _ in range(k):
            p = rng.randrange(start, end)
            b[p] ^= 1 << rng.randrange(8)
        return b, "flip %d bits" % k
    if kind == "burst":
        size = rng.choice([16, 64, 512, 4096, 65536])
        p = rng.randrange(start, end)
        fill = rng.randrange(3)
        for i in range(p, min(p + size, end)):
            b[i] = rng.randrange(256) if fill == 0 else (0 if fill == 1 else 0xFF)
        return b, "burst of %d %s bytes at +%d" % (size, ["random", "zero", "0xFF"][fill], p - start)
    if kind == "structure":
        return b, structure(b, start, end, rng)
    if kind == "blob":
        # The later half of a package is mostly stored files.
        p = rng.randrange(start + (end - start) // 2, end)
        size = rng.randrange(8, 2048)
        for i in range(p, min(p + size, end)):
            b[i] = rng.randrange(256)
        return b, "blob bytes garbled: %d at +%d" % (size, p - start)
    cut = rng.randrange(start, end)
    b = b[:cut]
    if rng.randrange(2):
        b += struct.pack("<iI", start, (start + diff) & 0xFFFFFFFF)
        return b, "cut to +%d, trailer kept" % (cut - start)
    return b, "cut to +%d, no trailer" % (cut - start)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    good_path, out, count, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    with open(good_path, "rb") as f:
        good = f.read()
    os.makedirs(out, exist_ok=True)
    for n in range(count):
        data, what = make_case(good, seed, n)
        path = os.path.join(out, "case-%d-%d" % (seed, n))
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, 0o755)
        print("%s\t%s" % (os.path.basename(path), what))


if __name__ == "__main__":
    main()
