"""Writes a folder into a zip file that depends on nothing but the folder's
contents: its members sorted by name, every time SOURCE_DATE_EPOCH, modes
0644 for files and 0755 for folders, no extra fields, deflated at level 9.

Usage: python3 write_zip.py FOLDER ZIP
The zip holds FOLDER's own name as its top folder.
"""

import os
import stat
import sys
import time
import zipfile


def member_time():
    # A zip stores local times without a zone; the release's time is UTC.
    # Zip times start in 1980 and count seconds in twos.
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    return max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))


def entry(name, mode, date_time):
    info = zipfile.ZipInfo(name, date_time)
    info.create_system = 3  # Unix: the modes below are what they say
    info.external_attr = mode << 16
    if stat.S_ISDIR(mode):
        info.external_attr |= 0x10  # the MS-DOS folder flag too
    else:
        info.compress_type = zipfile.ZIP_DEFLATED
    return info


def members(folder):
    top = os.path.basename(os.path.normpath(folder))
    found = [(top + "/", None)]
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        relative = os.path.relpath(root, folder)
        prefix = top + "/" if relative == "." else top + "/" + relative.replace(os.sep, "/") + "/"
        for name in dirs:
            found.append((prefix + name + "/", None))
        for name in files:
            path = os.path.join(root, name)
            if not os.path.isfile(path) or os.path.islink(path):
                sys.exit(f"{path} is not a plain file")
            found.append((prefix + name, path))
    return sorted(found)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    folder, target = sys.argv[1], sys.argv[2]
    date_time = member_time()
    with zipfile.ZipFile(target, "x") as archive:
        for name, path in members(folder):
            if path is None:
                archive.writestr(entry(name, stat.S_IFDIR | 0o755, date_time), b"")
            else:
                with open(path, "rb") as source:
                    data = source.read()
                archive.writestr(entry(name, stat.S_IFREG | 0o644, date_time), data,
                                 compresslevel=9)


if __name__ == "__main__":
    main()
