#!/usr/bin/env python3
"""cmake --install puts the program, its desktop entry, its AppStream
metainfo, its icons at every hicolor size, its manual and its about page in
their XDG places, and the desktop tools accept them.

usage: install_tree_test.py <build folder>
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from e2e_support import check  # noqa: E402
from install_support import APP_ID, ICON_SIZES, desktop_entry, install, png_size  # noqa: E402


def tool(*args):
    done = subprocess.run(args, capture_output=True, text=True)
    return done.returncode, (done.stdout + done.stderr).strip()


def main():
    prefix = install(sys.argv[1], "ambrelo-install-")
    try:
        check_tree(prefix)
    finally:
        shutil.rmtree(os.path.dirname(prefix), ignore_errors=True)


def check_tree(prefix):
    share = os.path.join(prefix, "share")
    program = os.path.join(prefix, "bin", "ambrelo")
    desktop = os.path.join(share, "applications", APP_ID + ".desktop")
    metainfo = os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")

    check(os.access(program, os.X_OK), "the program in bin/")
    version = subprocess.run([program, "--version"], capture_output=True, text=True, check=True).stdout
    check(version.strip() != "", "the installed program runs")
    for path in (desktop, metainfo, os.path.join(share, "man", "man1", "ambrelo.1.gz")):
        check(os.path.isfile(path), os.path.relpath(path, prefix) + " installed")

    for size in ICON_SIZES:
        icon = os.path.join(share, "icons", "hicolor", f"{size}x{size}", "apps", APP_ID + ".png")
        check(os.path.isfile(icon) and png_size(icon) == (size, size), f"icon {size} x {size}")

    about = os.path.join(share, "ambrelo", "about.html")
    with open(about, encoding="utf-8") as f:
        page = f.read()
    check('lang="fr"' in page and version.split()[-1] in page, "about page in French with the version")

    rc, out = tool("desktop-file-validate", desktop)
    check(rc == 0 and out == "", "desktop-file-validate accepts the entry: " + out)
    entry = desktop_entry(desktop)
    check(entry.get("Exec") == "ambrelo %F", "Exec takes a list of files")
    check(entry.get("Icon") == APP_ID and entry.get("Categories") == "Graphics;Photography;",
          "icon and categories")
    types = entry.get("MimeType", "").split(";")
    check({"image/jpeg", "image/png", "image/x-adobe-dng", "inode/directory"} <= set(types),
          "photos, camera raw and folders offered")
    check("Prépare" in entry.get("Comment", ""), "French comment")

    rc, out = tool("appstreamcli", "validate", "--no-net", "--pedantic", metainfo)
    check(rc == 0 and "E:" not in out and "W:" not in out, "appstreamcli accepts the metainfo: " + out)
    rc, out = tool("appstreamcli", "validate-tree", "--no-net", os.path.dirname(prefix))
    check(rc == 0, "appstreamcli accepts the installed tree: " + out)


if __name__ == "__main__":
    main()
