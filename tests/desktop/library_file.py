"""The name under which the program looks for the library beside it: the file
of the built library's SONAME (libtqVelmora.so.1), or the file's own name when
it has no SONAME."""

import os
import re
import subprocess


def library_file_name(library):
    """The SONAME of the shared library at `library`, from readelf, or its
    file name if it has none."""
    dynamic = subprocess.run(["readelf", "--dynamic", "--wide", library], capture_output=True,
                             text=True, check=True).stdout
    found = re.search(r"\(SONAME\)\s+Library soname: \[([^\]]+)\]", dynamic)
    return found.group(1) if found else os.path.basename(library)
