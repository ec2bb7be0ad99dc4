"""Reads the resources of a Windows PE file (.exe, .dll) and the two kinds the
packages are checked for: the version record and the icon groups.
Python 3 standard library only; the formats are those of Microsoft's PE/COFF
documentation (the .rsrc section) and the VERSIONINFO and icon structures.
"""

import struct

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16


def _sections(data):
    """(virtual address, virtual size, file offset) of each section, and the
    resource directory's RVA."""
    if data[:2] != b"MZ":
        raise ValueError("not a PE file (no MZ header)")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file (no PE signature)")
    count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + {0x10B: 96, 0x20B: 112}[magic]
    resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    table = optional + optional_size
    sections = [struct.unpack_from("<8xIII I", data, table + 40 * i) for i in range(count)]
    # (virtual size, virtual address, raw size, raw offset)
    return [(va, max(vsize, raw_size), raw_offset) for vsize, va, raw_size, raw_offset in sections], resource_rva


def resources(path):
    """{(type, name): {language: bytes}} of the PE file at path; ids are ints,
    names strings."""
    data = open(path, "rb").read()
    sections, root_rva = _sections(data)
    if root_rva == 0:
        return {}

    def offset(rva):
        for va, size, raw in sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError(f"RVA {rva:#x} is in no section")

    root = offset(root_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<12xHH", data, root + directory)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, root + directory + 16 + 8 * i)
            if name & 0x80000000:
                at = root + (name & 0x7FFFFFFF)
                length = struct.unpack_from("<H", data, at)[0]
                name = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield name, target

    found = {}
    for kind, kind_dir in entries(0):
        for name, name_dir in entries(kind_dir & 0x7FFFFFFF):
            for language, leaf in entries(name_dir & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, root + leaf)
                start = offset(rva)
                found.setdefault((kind, name), {})[language] = data[start:start + size]
    return found


# --- Version record ----------------------------------------------------------

def _block(data, start):
    """One VERSIONINFO block at start: (key, value, children, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, start)
    end = start + length
    at = start + 6
    key_end = at
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at:key_end].decode("utf-16-le")
    at = (key_end + 2 + 3) & ~3
    if kind == 1:  # text, value_length in characters
        value = data[at:at + 2 * value_length].decode("utf-16-le").rstrip("\0")
        at += 2 * value_length
    else:
        value = data[at:at + value_length]
        at += value_length
    children = []
    at = (at + 3) & ~3
    while at < end:
        child = _block(data, at)
        children.append(child)
        at = (child[3] + 3) & ~3
    return key, value, children, end


def version_record(path):
    """The version record of a PE file: {"FileVersion": "1.0.0.0",
    "ProductVersion": "1.0.0.0", "strings": {name: value}}; None without one."""
    found = resources(path).get((RT_VERSION, 1))
    if not found:
        return None
    key, fixed, children, _ = _block(next(iter(found.values())), 0)
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        raise ValueError("malformed version record")
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<8xIIII", fixed)

    def dotted(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    strings = {}
    for child_key, _, tables, _ in children:
        if child_key == "StringFileInfo":
            for _, _, values, _ in tables:
                strings.update({name: value for name, value, _, _ in values})
    return {"FileVersion": dotted(file_ms, file_ls), "ProductVersion": dotted(product_ms, product_ls),
            "strings": strings}


# --- Icons -------------------------------------------------------------------

def icon_groups(path):
    """Each icon group of a PE file as a sorted list of (width, height,
    colours, bits per pixel, image bytes)."""
    found = resources(path)
    images = {name: next(iter(langs.values())) for (kind, name), langs in found.items() if kind == RT_ICON}
    groups = []
    for (kind, _), langs in sorted(found.items(), key=lambda item: str(item[0])):
        if kind != RT_GROUP_ICON:
            continue
        data = next(iter(langs.values()))
        count = struct.unpack_from("<4xH", data)[0]
        group = []
        for i in range(count):
            width, height, colours, _, _, bits, _, image = struct.unpack_from("<BBBBHHIH", data, 6 + 14 * i)
            group.append((width, height, colours, bits, images.get(image)))
        groups.append(sorted(group))
    return groups


def ico_file_images(path):
    """The pictures of a .ico file, in the form icon_groups() gives."""
    data = open(path, "rb").read()
    count = struct.unpack_from("<4xH", data)[0]
    pictures = []
    for i in range(count):
        width, height, colours, _, _, bits, size, start = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        pictures.append((width, height, colours, bits, data[start:start + size]))
    return sorted(pictures)


# --- Headers -----------------------------------------------------------------

RT_MANIFEST = 24
# Data directories of the optional header (PE32+ offsets).
_BASE_RELOCATIONS, _CERTIFICATES = 5, 4


def _headers(data):
    """(offset of the COFF file header, offset of the data directories)."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[:2] != b"MZ" or data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    return pe + 4, optional + {0x10B: 96, 0x20B: 112}[magic]


def coff_symbols(path):
    """(file offset of the COFF symbol table, number of its symbols): both 0
    in an image without one, as strip --strip-all leaves it."""
    data = open(path, "rb").read()
    header, _ = _headers(data)
    return struct.unpack_from("<8xII", data, header)


def data_directory(path, index):
    """(RVA or file offset, size) of one data directory."""
    data = open(path, "rb").read()
    _, directories = _headers(data)
    return struct.unpack_from("<II", data, directories + 8 * index)


def base_relocations(path):
    """The size of the base relocation table (which an image needs to load
    at another address, as ASLR does)."""
    return data_directory(path, _BASE_RELOCATIONS)[1]


def manifest(path):
    """The text of the application manifest (RT_MANIFEST 1), or None."""
    found = resources(path).get((RT_MANIFEST, 1))
    return next(iter(found.values())).decode("utf-8") if found else None
