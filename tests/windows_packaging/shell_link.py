"""Reads a Windows shortcut (.lnk): its target, working folder, arguments and
icon, after Microsoft's Shell Link Binary File Format ([MS-SHLLINK]).
Python 3 standard library only."""

import struct

_HAS_ID_LIST, _HAS_LINK_INFO, _IS_UNICODE = 0x1, 0x2, 0x80
# The optional strings, in the order they follow each other, by flag.
_STRINGS = [(0x4, "name"), (0x8, "relative_path"), (0x10, "working_dir"), (0x20, "arguments"),
            (0x40, "icon_location")]


def read(path):
    """{"target", "working_dir", "arguments", "icon_location", "icon_index",
    ...} of the shortcut at path; absent strings are None."""
    data = open(path, "rb").read()
    if struct.unpack_from("<I", data)[0] != 0x4C:
        raise ValueError(f"{path} is no shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    icon_index = struct.unpack_from("<i", data, 0x38)[0]
    at = 0x4C
    if flags & _HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & _HAS_LINK_INFO:
        size, header_size, _, _, local_base = struct.unpack_from("<IIIII", data, at)
        if header_size >= 0x24:
            unicode_base = struct.unpack_from("<I", data, at + 0x1C)[0]
            end = data.index(b"\0\0", at + unicode_base)
            end += (end - at - unicode_base) % 2
            target = data[at + unicode_base:end].decode("utf-16-le")
        elif local_base:
            # The ANSI code page of the writer; the tests use ASCII targets.
            target = data[at + local_base:data.index(b"\0", at + local_base)].decode("cp1252", "replace")
        at += size
    link = {"target": target, "icon_index": icon_index}
    for flag, name in _STRINGS:
        if not flags & flag:
            link[name] = None
            continue
        count = struct.unpack_from("<H", data, at)[0]
        at += 2
        width = 2 if flags & _IS_UNICODE else 1
        raw = data[at:at + width * count]
        # Some writers (Wine's among them) count the terminating zero too.
        link[name] = raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
        at += width * count
    return link
