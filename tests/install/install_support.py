"""What the installation tests share: installing the built tree into a
private prefix and the names the installation uses."""
import os
import subprocess
import tempfile

APP_ID = "fr.brevano.ambrelo"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def install(build_dir, prefix_name):
    """cmake --install of the built tree into a new temporary prefix."""
    prefix = os.path.join(tempfile.mkdtemp(prefix=prefix_name), "usr")
    subprocess.run(["cmake", "--install", build_dir, "--prefix", prefix, "--strip"],
                   check=True, capture_output=True, text=True)
    return prefix


def png_size(path):
    """Width and height from a PNG's header."""
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(path + " is not a PNG")
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def desktop_entry(path):
    """The keys of a desktop file's [Desktop Entry] group."""
    keys, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                keys[key] = value
    return keys
