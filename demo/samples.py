#!/usr/bin/python3
"""Writes the demo's binary sample files into a folder: small but real pictures (gif, png, bmp,
jpg), a SQLite database, a RAR archive and a Windows DLL, made here from the standard library
instead of being kept as binaries in the repository.

    samples.py remote DIR   the server's tree: 图片/, 软件/, 数据/
    samples.py local DIR    the local sample folder: a photo and a chart

Files that already exist are left alone.
"""
import os
import sqlite3
import struct
import sys
import zlib

# --- pictures: every picture is a grid of coloured 8 x 8 squares ----------------------------

Pattern = list  # rows of (r, g, b) squares


def sunset():
    """A sky over hills and water, 4 x 4 squares of 8 pixels."""
    sky, sun, hill, water = (250, 180, 90), (255, 236, 120), (60, 140, 70), (50, 110, 200)
    return [[sky, sky, sun, sky], [sky, hill, sky, sky], [hill, hill, hill, hill],
            [water, water, water, water]]


def chart():
    """Three bars on white."""
    white, red, green, blue = (255, 255, 255), (220, 50, 50), (40, 170, 80), (50, 90, 210)
    return [[white, white, white, blue], [white, green, white, blue], [red, green, white, blue],
            [red, green, red, blue]]


def logo():
    """A red square with a yellow centre."""
    red, yellow = (200, 30, 40), (250, 210, 60)
    return [[red, red, red, red], [red, yellow, yellow, red], [red, yellow, yellow, red],
            [red, red, red, red]]


def pixels(pattern, square=8):
    """The picture's rows of pixels, top to bottom."""
    rows = []
    for squares in pattern:
        row = [colour for colour in squares for _ in range(square)]
        rows.extend([row] * square)
    return rows


def png(pattern):
    rows = pixels(pattern)
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def bmp(pattern):
    rows = pixels(pattern)
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    body = b"".join(
        bytes(c for r, g, b in row for c in (b, g, r)).ljust(stride, b"\0")
        for row in reversed(rows))  # bottom-up, BGR
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(body), 0, 0, 14 + len(info))
    return header + info + body


def gif(pattern):
    """A GIF of up to four colours. Its LZW stream sends each pixel as a literal code and a
    clear code after every second one, so the code size stays at 3 bits."""
    rows = pixels(pattern)
    height, width = len(rows), len(rows[0])
    palette = []
    for row in rows:
        for p in row:
            if p not in palette:
                palette.append(p)
    assert len(palette) <= 4, "a demo GIF has at most four colours"
    palette += [(0, 0, 0)] * (4 - len(palette))
    clear, end = 4, 5
    codes = []
    indices = [palette.index(p) for row in rows for p in row]
    for i in range(0, len(indices), 2):
        codes.append(clear)
        codes.extend(indices[i:i + 2])
    codes.append(end)
    bits, nbits, data = 0, 0, bytearray()
    for code in codes:
        bits |= code << nbits
        nbits += 3
        while nbits >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        data.append(bits & 0xFF)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255]
                      for i in range(0, len(data), 255))
    screen = struct.pack("<6sHHBBB", b"GIF89a", width, height, 0x81, 0, 0)  # 4-colour table
    table = bytes(c for p in palette for c in p)
    image = struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0)
    return screen + table + image + bytes([2]) + blocks + b"\0" + b";"


def jpeg(pattern):
    """A baseline JPEG. Every 8 x 8 block is one colour, so each block needs only its DC
    coefficient; the Huffman tables hold just the DC sizes and the end-of-block code."""
    def ycbcr(r, g, b):
        return (0.299 * r + 0.587 * g + 0.114 * b,
                128 - 0.168736 * r - 0.331264 * g + 0.5 * b,
                128 + 0.5 * r - 0.418688 * g - 0.081312 * b)

    height, width = len(pattern) * 8, len(pattern[0]) * 8

    def segment(marker, payload):
        return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload

    jfif = segment(0xE0, b"JFIF\0" + struct.pack(">BBBHHBB", 1, 1, 0, 1, 1, 0, 0))
    quant = segment(0xDB, b"\x00" + b"\x01" * 64)  # all ones: the DC is kept exactly
    frame = segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) +
                    b"".join(struct.pack(">BBB", c, 0x11, 0) for c in (1, 2, 3)))
    # DC sizes 0..11, all four bits long (code = size); AC: the end-of-block symbol, code "0".
    dc_table = b"\x00" + bytes([0, 0, 0, 12] + [0] * 12) + bytes(range(12))
    ac_table = b"\x10" + bytes([1] + [0] * 15) + b"\x00"
    huffman = segment(0xC4, dc_table + ac_table)
    scan = segment(0xDA, struct.pack(">B", 3) +
                   b"".join(struct.pack(">BB", c, 0x00) for c in (1, 2, 3)) + b"\x00\x3f\x00")

    out = bytearray()
    acc, count = 0, 0

    def put(value, length):
        nonlocal acc, count
        for i in reversed(range(length)):
            acc = (acc << 1) | ((value >> i) & 1)
            count += 1
            if count == 8:
                out.append(acc)
                if acc == 0xFF:
                    out.append(0)  # byte stuffing
                acc, count = 0, 0

    previous = [0, 0, 0]
    for squares in pattern:
        for colour in squares:
            for c, level in enumerate(ycbcr(*colour)):
                dc = round(8 * (level - 128))  # the DCT of a flat block is 8 x its level
                diff, previous[c] = dc - previous[c], dc
                size = abs(diff).bit_length()
                put(size, 4)
                put(diff if diff >= 0 else diff + (1 << size) - 1, size)
                put(0, 1)  # end of block
    if count:
        put((1 << (8 - count)) - 1, 8 - count)  # pad with ones
    return (b"\xFF\xD8" + jfif + quant + frame + huffman + scan + bytes(out) + b"\xFF\xD9")


# --- other file kinds ------------------------------------------------------------------------


def sqlite_database(path):
    db = sqlite3.connect(path)
    with db:
        db.execute("CREATE TABLE 通讯录 (姓名 TEXT, 电话 TEXT, 城市 TEXT)")
        db.executemany("INSERT INTO 通讯录 VALUES (?, ?, ?)",
                       [("张三", "010-12345678", "北京"), ("李四", "021-87654321", "上海"),
                        ("王五", "020-11223344", "广州")])
    db.close()


def vint(value):
    """RAR 5 variable-length integer: seven bits per byte, high bit set on all but the last."""
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        out.append(byte | (0x80 if value else 0))
        if not value:
            return bytes(out)


def rar_block(fields):
    body = vint(len(fields)) + fields
    return struct.pack("<I", zlib.crc32(body)) + body


def rar(name, content):
    """A RAR 5 archive holding one stored (uncompressed) file."""
    main = rar_block(vint(1) + vint(0) + vint(0))  # main header: no flags
    encoded = name.encode("utf-8")
    file_fields = (vint(2) + vint(0x0002) + vint(len(content)) +  # file header, has data
                   vint(0x0004) + vint(len(content)) + vint(0x20) +  # CRC present, size, attr
                   struct.pack("<I", zlib.crc32(content)) +
                   vint(0) + vint(0) +  # stored, made on Windows
                   vint(len(encoded)) + encoded)
    end = rar_block(vint(5) + vint(0) + vint(0))
    return b"Rar!\x1a\x07\x01\x00" + main + rar_block(file_fields) + content + end


def dll():
    """A minimal 32-bit Windows DLL: headers and one code section holding a return."""
    dos = b"MZ" + b"\0" * 58 + struct.pack("<I", 0x40)
    coff = struct.pack("<4sHHIIIHH", b"PE\0\0", 0x14C, 1, 0, 0, 0, 0xE0, 0x2102)
    optional = struct.pack("<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII", 0x10B, 14, 0, 0x200, 0, 0, 0,
                           0x1000, 0x2000, 0x10000000, 0x1000, 0x200, 6, 0, 0, 0, 6, 0, 0,
                           0x2000, 0x200, 0, 2, 0x0140, 0x100000, 0x1000, 0x100000, 0x1000, 0,
                           16) + b"\0" * 128
    section = struct.pack("<8sIIIIIIHHI", b".text", 1, 0x1000, 0x200, 0x200, 0, 0, 0, 0,
                          0x60000020)
    headers = (dos + coff + optional + section).ljust(0x200, b"\0")
    return headers + b"\xC3".ljust(0x200, b"\0")


# --- the two trees ---------------------------------------------------------------------------


def write(path, data):
    if os.path.exists(path):
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def remote(root):
    write(os.path.join(root, "图片", "风景.jpg"), jpeg(sunset()))
    write(os.path.join(root, "图片", "标志.png"), png(logo()))
    write(os.path.join(root, "图片", "动画.gif"), gif(logo()))
    write(os.path.join(root, "图片", "截图.bmp"), bmp(chart()))
    write(os.path.join(root, "软件", "插件.dll"), dll())
    note = "这个压缩包里只有这一个文件。\n".encode("utf-8")
    write(os.path.join(root, "软件", "工具包.rar"), rar("说明.txt", note))
    database = os.path.join(root, "数据", "通讯录.db")
    if not os.path.exists(database):
        os.makedirs(os.path.dirname(database), exist_ok=True)
        sqlite_database(database)


def local(root):
    write(os.path.join(root, "照片.jpg"), jpeg(sunset()))
    write(os.path.join(root, "图表.png"), png(chart()))


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("remote", "local"):
        sys.exit("usage: samples.py remote|local DIR")
    {"remote": remote, "local": local}[sys.argv[1]](sys.argv[2])
