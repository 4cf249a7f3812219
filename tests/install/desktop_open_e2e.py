#!/usr/bin/env python3
"""The installed desktop entry end to end: with Ambrelo installed into a
prefix and made the user's default application for photos and folders, a
file manager's "open" (gio open, xdg-open) hands a photo, then a folder, to
the widget already running, which makes their copies. They are on that
widget's own list: closing it deletes them, as it does with the copies of
its run when the setting asks so.

usage: desktop_open_e2e.py <build folder> <folder for the screenshots>
Runs under Xvfb; every screenshot is kept in that folder.
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import e2e_support  # noqa: E402
from e2e_support import check, copies, run, wait_for  # noqa: E402
from install_support import APP_ID, install  # noqa: E402

SHOTS = sys.argv[2]
# The widget rests at the bottom right of the 1280 x 800 screen, its lowest
# 20 pixels below the edge.
WIDGET_AREA = "500x680+773+120"
WX, WY = 773, 120


def desktop_environment(prefix):
    """A private home whose desktop knows the installed prefix, with the send
    box switched off so that a batch ends in the folder, and the copies of the
    run deleted at closing."""
    home, env = e2e_support.private_home("ambrelo-desktop-")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env["HOME"] = home
    env["PATH"] = os.path.join(prefix, "bin") + os.pathsep + env["PATH"]
    env["XDG_DATA_DIRS"] = os.path.join(prefix, "share") + os.pathsep + "/usr/share"
    env["XDG_CURRENT_DESKTOP"] = "X-Generic"
    folder = os.path.join(env["XDG_CONFIG_HOME"], "Brevano")
    os.makedirs(folder)
    with open(os.path.join(folder, "Zir3Adadud.ini"), "w", encoding="cp1252", newline="\r\n") as f:
        f.write("[Options]\nIsNotMyMail=True\nIsLimited=False\nIsErase=True\n")
    return home, env


def ambrelo_processes(program):
    """Process ids running the installed program."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink(f"/proc/{pid}/exe") == program:
                found.append(int(pid))
        except OSError:
            pass
    return found


def main():
    os.makedirs(SHOTS, exist_ok=True)
    prefix = install(sys.argv[1], "ambrelo-desktop-prefix-")
    program = os.path.join(prefix, "bin", "ambrelo")
    home, env = desktop_environment(prefix)

    # What a file manager offers under "Ouvrir avec": the applications the
    # installed desktop entries register for the type.
    for mime in ("image/jpeg", "image/x-canon-cr2", "inode/directory"):
        offered = run("gio", "mime", mime, env=env)
        check(APP_ID + ".desktop" in offered.split("Registered applications:")[-1],
              f"Ambrelo offered for {mime}")

    run("xdg-mime", "default", APP_ID + ".desktop", "image/jpeg", "inode/directory", env=env)
    check(run("xdg-mime", "query", "default", "image/jpeg", env=env).strip() == APP_ID + ".desktop",
          "Ambrelo is the default application for JPEG photos")

    photo_folder = os.path.join(home, "Vacances")
    whole_folder = os.path.join(home, "Anniversaire")
    os.makedirs(photo_folder)
    os.makedirs(whole_folder)
    run("convert", "-size", "3000x2000", "gradient:#2060a0-#e0c040", os.path.join(photo_folder, "plage.jpg"))
    for i in range(3):
        run("convert", "-size", "1600x1200", f"gradient:#{i}08040-#40c0e0", os.path.join(whole_folder, f"IMG_{i}.jpg"))

    compositor = subprocess.Popen(["xcompmgr", "-a"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    app = subprocess.Popen([program], env=env, cwd=home)
    try:
        scenario(app, program, env, photo_folder, whole_folder)
    finally:
        for pid in ambrelo_processes(program):
            os.kill(pid, 9)
        compositor.kill()
        shutil.rmtree(os.path.dirname(prefix), ignore_errors=True)
        shutil.rmtree(home, ignore_errors=True)


def widget_shown():
    done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Ambrelo$"],
                          capture_output=True, text=True)
    return done.returncode == 0 and done.stdout.strip() != ""


def scenario(app, program, env, photo_folder, whole_folder):
    wait_for(widget_shown, "the widget")
    time.sleep(1.0)  # the end of the slide-in
    whole = e2e_support.shot(SHOTS, "01-widget-waiting")
    # The widget alone, as the AppStream screenshot shows it
    # (packaging/screenshots/widget.png is a copy).
    run("convert", whole, "-crop", WIDGET_AREA, "+repage", os.path.join(SHOTS, "widget.png"))

    # A photo opened the way a file manager opens it.
    run("gio", "open", os.path.join(photo_folder, "plage.jpg"), env=env)
    wait_for(lambda: copies(photo_folder) == ["plage_web.jpg"], "the copy of the opened photo", timeout=30)
    check(app.poll() is None, "the running widget made the copy")
    wait_for(lambda: ambrelo_processes(program) == [app.pid], "the second start to hand over and leave")
    sizes = run("identify", "-format", "%w %h", os.path.join(photo_folder, "Ambrelo_Web", "plage_web.jpg"))
    check(sizes == "1500 1000", "copy at 1000 px on the shorter side")

    # A folder opened through xdg-open, which reads the same default.
    run("xdg-open", whole_folder, env=env)
    wait_for(lambda: copies(whole_folder) == [f"IMG_{i}_web.jpg" for i in range(3)],
             "the copies of the opened folder", timeout=30)
    check(app.poll() is None, "the same widget took the folder")
    wait_for(lambda: ambrelo_processes(program) == [app.pid], "one Ambrelo left running")
    e2e_support.shot(SHOTS, "02-after-folder")

    # Closing the widget deletes the copies of its run: the ones the desktop
    # handed over are among them.
    run("xdotool", "mousemove", str(WX + 250), str(WY + 300))
    time.sleep(0.1)
    run("xdotool", "mousemove", str(WX + 447), str(WY + 66), "click", "1")
    app.wait(timeout=20)
    check(copies(photo_folder) == [] and copies(whole_folder) == [],
          "the widget counted the handed-over copies as its own")


if __name__ == "__main__":
    main()
