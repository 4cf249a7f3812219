#!/usr/bin/env python3
"""cpack -G DEB makes the Debian package from the tree already built: its
contents and dependencies are checked and lintian finds nothing to report.
Under CI (CI=true, root, a machine thrown away afterwards) the package is
also installed with apt-get and the installed program converts a folder.

usage: deb_package_test.py <build folder>
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from e2e_support import check, copies, run  # noqa: E402
from install_support import APP_ID, ICON_SIZES  # noqa: E402

# Lintian's verdict must be clean at these levels.
LINTIAN_FAIL_ON = "error,warning"


def build_package(build_dir, out):
    run("cpack", "-G", "DEB", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", out)
    found = glob.glob(os.path.join(out, "ambrelo_*.deb"))
    check(len(found) == 1, "one package made: " + ", ".join(os.path.basename(p) for p in found))
    return found[0]


def check_contents(deb):
    listing = run("dpkg-deb", "--contents", deb)
    paths = {line.split()[-1].lstrip(".") for line in listing.splitlines()}
    wanted = ["/usr/bin/ambrelo", f"/usr/share/applications/{APP_ID}.desktop",
              f"/usr/share/metainfo/{APP_ID}.metainfo.xml", "/usr/share/ambrelo/about.html",
              "/usr/share/man/man1/ambrelo.1.gz", "/usr/share/doc/ambrelo/copyright",
              "/usr/share/doc/ambrelo/changelog.gz"]
    wanted += [f"/usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in ICON_SIZES]
    missing = [p for p in wanted if p not in paths]
    check(not missing, "the package holds the program and its desktop files " + str(missing))
    check(all(p.startswith("/usr/") for p in paths if p not in ("/", "")), "nothing outside /usr")
    # The caches belong to the system, refreshed by dpkg triggers.
    check(not any(p.endswith(("mimeinfo.cache", "icon-theme.cache")) for p in paths), "no desktop cache")

    depends = run("dpkg-deb", "--field", deb, "Depends")
    # Names dpkg-shlibdeps derives from the libraries the program links to.
    for package in ("libvips42", "libraw20", "libqt6widgets6", "libgmime-3.0-0", "libcurl4"):
        check(package in depends, f"depends on {package} (from dpkg-shlibdeps)")
    check("qt6-qpa-plugins" in depends, "depends on Qt's display plugins")


def check_lintian(deb):
    done = subprocess.run(["lintian", "--fail-on", LINTIAN_FAIL_ON, "--tag-display-limit", "0", deb],
                          capture_output=True, text=True)
    report = (done.stdout + done.stderr).strip()
    print(report, flush=True)
    check(done.returncode == 0, "lintian finds no error and no warning")


def install_and_run(deb):
    """apt-get installs the package with its dependencies; the installed
    program converts a sample folder; the package is then removed."""
    apt_env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    run("apt-get", "install", "-y", "-qq", "--no-install-recommends", os.path.abspath(deb), env=apt_env)
    folder = tempfile.mkdtemp(prefix="ambrelo-deb-sample-")
    try:
        check(shutil.which("ambrelo") == "/usr/bin/ambrelo", "ambrelo on the PATH in /usr/bin")
        run("convert", "-size", "2400x1600", "gradient:#2050a0-#e0c040", os.path.join(folder, "a.jpg"))
        run("convert", "-size", "1500x2000", "gradient:#40a060-#2030c0", os.path.join(folder, "b.png"))
        done = subprocess.run(["/usr/bin/ambrelo", "--headless", folder],
                              capture_output=True, text=True, timeout=120)
        if done.returncode != 0:
            print(done.stdout, done.stderr, flush=True)
        check(done.returncode == 0, "the installed program converts the folder")
        check(copies(folder) == ["a_web.jpg", "b_web.jpg"], "two copies made")
        sizes = run("identify", "-format", "%w %h\n", *(os.path.join(folder, "Ambrelo_Web", c) for c in copies(folder)))
        check(sizes.split("\n")[:2] == ["1500 1000", "1000 1333"], "copies at 1000 px on the shorter side")
    finally:
        run("apt-get", "purge", "-y", "-qq", "ambrelo", env=apt_env)
        shutil.rmtree(folder, ignore_errors=True)


def main():
    out = tempfile.mkdtemp(prefix="ambrelo-deb-")
    try:
        deb = build_package(sys.argv[1], out)
        print(f"{os.path.basename(deb)}: {os.path.getsize(deb)} bytes", flush=True)
        check_contents(deb)
        check_lintian(deb)
        if os.environ.get("CI") == "true" and os.geteuid() == 0:
            install_and_run(deb)
        else:
            print("skipped: apt-get install of the package (only under CI, as root)", flush=True)
    finally:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    main()
