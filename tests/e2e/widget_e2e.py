#!/usr/bin/env python3
"""The widget end to end: started on a folder of photos under a real X
server with a compositor, it slides in at the bottom right, asks the
first-use question, shows its progress panel while it makes the copies,
hovers, opens its menu, takes a file from a second start, and on closing
offers to delete the copies.

usage: widget_e2e.py <ambrelo program> <folder for the screenshots>
Every screenshot is kept in that folder for people to look at.
"""
import os
import subprocess
import sys
import time

import e2e_support
from e2e_support import check, copies, run, wait_for

PROGRAM = sys.argv[1]
SHOTS = sys.argv[2]
SCREEN_W, SCREEN_H = 1280, 800
# Where the widget rests: 507 pixels from the right edge, 20 below the bottom.
WX, WY = SCREEN_W - 507, SCREEN_H - 700 + 20
PHOTOS = 8


def shot(name):
    return e2e_support.shot(SHOTS, name)


def pixel(path, x, y):
    out = run("convert", path, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-")
    rgb = out.strip().splitlines()[-1].split("(")[1].split(")")[0].split(",")
    return tuple(int(float(v)) for v in rgb[:3])


def near(colour, expected, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def widget_pixel(path, x, y):
    return pixel(path, WX + x, WY + y)


def window(name):
    """Geometry (x, y, w, h) of the visible window named exactly `name`."""
    try:
        ids = run("xdotool", "search", "--onlyvisible", "--name", f"^{name}$").split()
    except subprocess.CalledProcessError:
        return None
    for wid in ids:
        out = run("xdotool", "getwindowgeometry", "--shell", wid)
        g = dict(line.split("=") for line in out.split())
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])
    return None


def click(x, y):
    run("xdotool", "mousemove", str(x), str(y))
    time.sleep(0.05)
    run("xdotool", "click", "1")


def main():
    os.makedirs(SHOTS, exist_ok=True)
    home, env = e2e_support.private_home("ambrelo-e2e-")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    photos = os.path.join(home, "Photos")
    other = os.path.join(home, "Autre dossier")
    os.makedirs(photos)
    os.makedirs(other)
    for i in range(PHOTOS):
        run("convert", "-size", "3000x2000", f"gradient:#{i}06090-#e0c040", os.path.join(photos, f"IMG_{i:04}.jpg"))
    run("convert", "-size", "1200x900", "gradient:green-yellow", os.path.join(other, "extra.jpg"))

    compositor = subprocess.Popen(["xcompmgr", "-a"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.3)
    app = subprocess.Popen([PROGRAM, photos], env=env, cwd=home)
    try:
        scenario(app, env, home, photos, other)
    finally:
        if app.poll() is None:
            app.kill()
        compositor.kill()


def scenario(app, env, home, photos, other):
    # First start without settings: once the slide-in is over, the first-use
    # question comes before the batch starts.
    dialog = wait_for(lambda: window("                                 Première utilisation"), "first-use dialog")
    check(copies(photos) == [], "no copy before the first-use question is answered")
    s = shot("01-slide-in-end-first-use")
    check(near(widget_pixel(s, 250, 230), (40, 44, 51), 16), "dark card at the bottom right")
    check(near(widget_pixel(s, 400, 350), (236, 240, 232)), "drop target at its place")
    check(near(widget_pixel(s, 10, 650), (0, 0, 0), 2), "transparent surround shows the desktop")
    check(near(widget_pixel(s, 440, 66), (60, 66, 75), 16), "close button drawn plain")
    dx, dy, dw, dh = dialog
    check((dw, dh) == (411, 303), "first-use dialog 411 x 303")
    check(near(pixel(s, dx + 10, dy + 10), (224, 224, 224), 3), "first-use panel light grey")
    check(near(pixel(s, dx + 10, dy + 290), (192, 192, 192), 3), "first-use background grey")
    click(dx + 168 + 40, dy + 272 + 10)  # "Fermer"

    # The batch: the progress panel covers the drop target while it runs.
    def panel_shown():
        s = shot("02-progress-panel")
        return s if near(widget_pixel(s, 76, 340), (24, 24, 24), 3) else None

    s = wait_for(panel_shown, "progress panel", timeout=10, step=0.02)
    check(near(widget_pixel(s, 84, 383), (92, 151, 32), 10), "progress bar green")
    wait_for(lambda: len(copies(photos)) == PHOTOS, "every web copy")

    def idle():
        s = shot("03-idle")
        return s if near(widget_pixel(s, 76, 340), (236, 240, 232), 6) else None

    s = wait_for(idle, "the panel to go")
    check(copies(photos) == [f"IMG_{i:04}_web.jpg" for i in range(PHOTOS)], "copies named after their photos")

    # Hovering the cancel button, then the close button.
    run("xdotool", "mousemove", str(WX + 380), str(WY + 435))
    s = wait_for(lambda: (lambda p: p if widget_pixel(p, 340, 428)[1] > 140 else None)(shot("04-over-cancel")),
                 "cancel button highlighted", timeout=3)
    check(widget_pixel(s, 340, 428)[1] > widget_pixel(s, 340, 428)[0] + 40, "cancel button green under the pointer")
    run("xdotool", "mousemove", str(WX + 447), str(WY + 66))
    s = wait_for(lambda: (lambda p: p if near(widget_pixel(p, 437, 66), (214, 69, 65), 10) else None)(
        shot("05-over-close")), "close button red", timeout=3)
    check(near(widget_pixel(s, 340, 428), (68, 75, 85), 16), "cancel button plain again")

    # The logo opens the menu at the pointer.
    click(WX + 75, WY + 60)
    s = wait_for(lambda: (lambda p: p if near(pixel(p, WX + 75 + 150, WY + 60 + 35), (244, 246, 248), 6) else None)(
        shot("06-menu-open")), "the menu", timeout=3)
    check(near(pixel(s, WX + 75 + 150, WY + 60 + 35), (244, 246, 248), 6), "light menu under the pointer")
    run("xdotool", "key", "Escape")
    time.sleep(0.3)

    # A second start hands its file to the running widget and leaves.
    second = subprocess.run([PROGRAM, os.path.join(other, "extra.jpg")], env=env, cwd=home, timeout=20)
    check(second.returncode == 0, "second start ends at once")
    wait_for(lambda: copies(other) == ["extra_web.jpg"], "the forwarded file converted by the first instance")
    check(app.poll() is None, "the first instance goes on")

    # Closing offers to delete the run's copies.
    run("xdotool", "mousemove", str(WX + 250), str(WY + 300))
    click(WX + 447, WY + 66)
    dialog = wait_for(lambda: window("Fermeture"), "closing dialog")
    s = shot("07-closing-dialog")
    dx, dy, dw, dh = dialog
    check((dw, dh) == (231, 156), "closing dialog 231 x 156")
    check(near(pixel(s, dx + 10, dy + 10), (224, 224, 224), 3), "closing panel light grey")
    click(dx + 40 + 7, dy + 40 + 16)  # tick "Supprimer les copies web."
    time.sleep(0.2)
    shot("08-closing-ticked")
    click(dx + 64 + 48, dy + 128 + 10)  # "Terminer"
    app.wait(timeout=20)
    check(copies(photos) == [] and copies(other) == [], "every copy of the run deleted")
    check(os.path.isdir(os.path.join(photos, "Ambrelo_Web")), "the web folders stay")
    with open(os.path.join(env["XDG_CONFIG_HOME"], "Brevano", "Zir3Adadud.ini"), encoding="cp1252") as ini:
        text = ini.read()
    check("IsNotMyMail=False" in text and "IsErase=False" in text, "settings written at close")


if __name__ == "__main__":
    main()
    print("e2e: all checks passed")
