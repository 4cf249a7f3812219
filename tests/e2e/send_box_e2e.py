#!/usr/bin/env python3
"""The whole mission end to end: a folder of photos handed to the running
widget, the web copies made, the send box sliding in beside the widget with
every copy checked, a message typed with a bold and a centred line, sent as
split mails through a real SMTP server on 127.0.0.1 (STARTTLS and AUTH), and
what the server received read back with Python's email package. Then a send
to a server that stalls is stopped with "Arrêter".

The program is driven through the accessibility bus (AT-SPI) on a private
D-Bus session, typed into with xdotool, and photographed for people to look
at: the screenshots stay in the folder given.

usage: send_box_e2e.py <ambrelo program> <smtp server.py> <folder for the screenshots>
"""
import email
import email.policy
import os
import re
import shutil
import subprocess
import sys
import time

import e2e_support
from e2e_support import check, copies, run, wait_for

PROGRAM, SERVER, SHOTS = sys.argv[1], sys.argv[2], sys.argv[3]
PHOTOS = 7
SUBJECT = "Réunion d'été à Noël"
CONTACTS = (("Anne", "anne@example.org"), ("Paul", "paul@example.org"))
CC = "marie@example.org"
SENDER = ("Léa Martin", "lea@example.org")
PASSWORD = "mot de passe é"
LIMIT_KO = 5000

DBUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def shot(name):
    return e2e_support.shot(SHOTS, name)


def display_ko(size):
    ko, rest = divmod(size, 1000)
    return ko + 1 if rest > 500 or (rest == 500 and ko % 2 == 1) else ko


def key(*keys):
    run("xdotool", "key", "--clearmodifiers", *keys)
    time.sleep(0.15)


def type_line(ui, field, text):
    """Types `text` at the end of the field's last line; xdotool sometimes
    loses an accented key on a loaded machine, so a line that did not come
    out whole is selected and typed again."""
    for _ in range(3):
        type_text(text)
        if ui.text(field).endswith(text):
            return
        key("shift+Home")
    check(ui.text(field).endswith(text), "typed " + text)


def type_text(text):
    run("xdotool", "type", "--delay", "30", text)
    time.sleep(0.2)


class Ui:
    """The program's windows as the accessibility bus shows them."""

    def __init__(self, pyatspi):
        self.at = pyatspi

    def app(self):
        desktop = self.at.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            child = desktop.getChildAtIndex(i)
            if child is not None and child.name and child.name.lower() == "ambrelo":
                return child
        return None

    def find(self, role, name, root=None, exact=True):
        root = root or self.app()
        if root is None:
            return None

        def match(node):
            try:
                if node.getRole() != role:
                    return False
                return node.name == name if exact else bool(re.search(name, node.name or ""))
            except Exception:
                return False

        return self.at.findDescendant(root, match, breadth_first=True)

    def button(self, name, root):
        """A tool button by its caption, a toggling one (Gras, alignments) too."""
        for role in (self.at.ROLE_PUSH_BUTTON, self.at.ROLE_TOGGLE_BUTTON, self.at.ROLE_CHECK_BOX):
            node = self.find(role, name, root)
            if node is not None:
                return node
        raise AssertionError("no button " + name)

    def dialog(self, title, what, timeout=30):
        """A message box or dialog whose title holds `title`."""
        def found():
            for role in (self.at.ROLE_DIALOG, self.at.ROLE_ALERT):
                node = self.find(role, re.escape(title), exact=False)
                if node is not None:
                    return node
            return None
        return wait_for(found, what, timeout)

    def wait(self, role, name, what, root=None, exact=True, timeout=30):
        return wait_for(lambda: self.find(role, name, root, exact), what, timeout)

    def press(self, node):
        node.queryAction().doAction(0)
        time.sleep(0.2)

    def text(self, node):
        t = node.queryText()
        return t.getText(0, -1)

    def status(self, box):
        """The text of the send box's status pane (described "Mon état")."""
        pane = self.at.findDescendant(box, lambda n: n.getRole() == self.at.ROLE_LABEL
                                      and n.description == "Mon état", breadth_first=True)
        return (pane.name or "") if pane is not None else ""

    def focus(self, node):
        # A real click first: without a window manager the keyboard goes to
        # the window the pointer last activated.
        self.click(node)
        node.queryComponent().grabFocus()
        time.sleep(0.2)

    def click(self, node):
        x, y, w, h = node.queryComponent().getExtents(self.at.DESKTOP_COORDS)
        run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2))
        time.sleep(0.1)
        run("xdotool", "click", "1")
        time.sleep(0.2)


def start_bus(home, env):
    config = os.path.join(home, "session.conf")
    with open(config, "w") as f:
        f.write(DBUS_CONFIG)
    bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, text=True)
    address = bus.stdout.readline().strip()
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    return [launcher, bus]


def start_server(home):
    run("openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
        "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
        "-keyout", os.path.join(home, "key.pem"), "-out", os.path.join(home, "cert.pem"))
    out = os.path.join(home, "received")
    os.makedirs(out)
    stall = os.path.join(home, "stall")
    server = subprocess.Popen(["/usr/bin/python3", SERVER, "--out", out, "--cert", os.path.join(home, "cert.pem"),
                               "--key", os.path.join(home, "key.pem"), "--user", "lea", "--password",
                               PASSWORD, "--stall-file", stall], stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline().strip()
    check(line.startswith("PORT "), "SMTP server with STARTTLS and AUTH on 127.0.0.1")
    return server, int(line.split()[1]), out, stall


def write_settings(env, home):
    """The widget's settings and the server's certificate authority; the
    account itself is typed into the account dialog."""
    folder = os.path.join(env["XDG_CONFIG_HOME"], "Brevano")
    os.makedirs(folder, exist_ok=True)
    lines = ["[Options]", "IsNotMyMail=False", "IsLimited=True", "IsErase=False",
             "TrustedCertificates=" + os.path.join(home, "cert.pem")]
    with open(os.path.join(folder, "Zir3Adadud.ini"), "w", encoding="cp1252", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def received(out):
    return sorted((f for f in os.listdir(out) if re.fullmatch(r"\d+\.eml", f)), key=lambda f: int(f[:-4]))


def main():
    os.makedirs(SHOTS, exist_ok=True)
    home, env = e2e_support.private_home("ambrelo-send-e2e-")
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    env["QT_ACCESSIBILITY"] = "1"
    photos = os.path.join(home, "Photos de vacances")
    os.makedirs(photos)
    for i in range(PHOTOS):
        run("convert", "-size", "2100x1400", "xc:gray", "-seed", str(i + 1), "+noise", "Random", "-quality", "90",
            os.path.join(photos, "IMG_%04d.jpg" % i))
    helpers = start_bus(home, env)
    server, port, out, stall = start_server(home)
    helpers.append(server)
    write_settings(env, home)
    helpers.append(subprocess.Popen(["xcompmgr", "-a"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    app = subprocess.Popen([PROGRAM], env=env, cwd=home)
    try:
        import pyatspi  # after the bus address is known
        scenario(Ui(pyatspi), app, env, home, photos, out, stall, port)
    except Exception:
        shot("99-at-the-failure")
        raise
    finally:
        if app.poll() is None:
            app.kill()
        for helper in helpers:
            helper.kill()
        shutil.rmtree(home, ignore_errors=True)


def fill(ui, root, label, text):
    field = ui.find(ui.at.ROLE_TEXT, label, root) or ui.find(ui.at.ROLE_PASSWORD_TEXT, label, root)
    ui.focus(field)
    key("ctrl+a")
    type_text(text)
    check(ui.text(field) == text or label.startswith("Mot de passe"), "typed into " + label)


def enter_account(ui, box, port):
    """The account through "Configurer"; without a keyring on this bus the
    password is kept for the run, and the user is told so once."""
    ui.click(ui.button("Configurer", box))
    dialog = ui.dialog("Configuration de la boîte d'envoi de la messagerie", "the account dialog")
    fill(ui, dialog, "SMTP Serveur:", "127.0.0.1:%d" % port)
    fill(ui, dialog, "Identifiant :", "lea")
    fill(ui, dialog, "Mot de passe de messagerie :", PASSWORD)
    fill(ui, dialog, "Nom :", SENDER[0])
    fill(ui, dialog, "Adresse mail :", SENDER[1])
    shot("02-account-dialog")
    ui.click(ui.button("OK", dialog))
    notice = ui.dialog("Brevano-Ambrelo", "the notice that the password lasts for this run")
    check(ui.find(ui.at.ROLE_LABEL, "^Aucun trousseau de clés", notice, exact=False) is not None,
          "the user is told that the password lasts for this run")
    ui.click(ui.button("OK", notice))


def pick_recipients(ui, box):
    """Two contacts added to the address book and ticked through "A :"."""
    ui.click(ui.button("A :", box))
    book = ui.dialog("Carnet d'adresses", "the address book")
    for name, mail in CONTACTS:
        ui.click(ui.button("Ajouter", book))
        fill(ui, book, "Nom :", name)
        fill(ui, book, "Adresse :", mail)
        shot("03-address-book-editing")
        ui.click(ui.button("OK", book))
        cell = ui.wait(ui.at.ROLE_TABLE_CELL, name, "the contact " + name, root=book)
    for name, _ in CONTACTS:
        ui.click(ui.find(ui.at.ROLE_TABLE_CELL, name, book))
        key("space")
    shot("04-address-book-ticked")
    ui.click(ui.button("Fermer", book))
    to = ui.find(ui.at.ROLE_TEXT, "A :", box)
    wait_for(lambda: ui.text(to) == "Anne, Paul", "the picked names in the To field", timeout=5)
    check(True, "Fermer wrote the picked names into To")


def scenario(ui, app, env, home, photos, out, stall, port):
    wait_for(ui.app, "the program on the accessibility bus")
    time.sleep(1.5)  # the widget's slide-in
    second = subprocess.run([PROGRAM, photos], env=env, cwd=home, timeout=30)
    check(second.returncode == 0, "a second start hands the folder to the running widget")
    made = ["IMG_%04d_web.jpg" % i for i in range(PHOTOS)]
    wait_for(lambda: copies(photos) == made, "every web copy, named after its photo", timeout=60)

    box = ui.wait(ui.at.ROLE_FRAME, "Boîte d'envoi", "the send box")
    listing = ui.wait(ui.at.ROLE_LIST, "Fichiers joints", "the attachment list", root=box)
    wait_for(lambda: listing.childCount >= PHOTOS, "every copy in the list")
    time.sleep(1.0)  # the slide-in
    sizes = {name: os.path.getsize(os.path.join(photos, "Ambrelo_Web", name)) for name in made}
    lines = []
    for i in range(listing.childCount):
        item = listing.getChildAtIndex(i)
        lines.append((item.name, item.getState().contains(ui.at.STATE_CHECKED)))
    expected = [("%s   (%d ko)" % (name, display_ko(sizes[name])), True) for name in made]
    check(lines == expected, "every copy listed, checked, with its size: %s" % lines[:2])
    total_ko = sum(sizes.values()) // 1000
    check(total_ko >= LIMIT_KO, "the copies weigh more than one mail may carry (%d ko)" % total_ko)
    check(ui.status(box) == "Poids des fichiers : %d ko" % total_ko, "the weight in the status bar")
    x, y, w, h = box.queryComponent().getExtents(ui.at.DESKTOP_COORDS)
    check(x + w <= 1280 - 500, "the send box stands left of the widget")
    shot("01-send-box-at-rest")

    enter_account(ui, box, port)
    pick_recipients(ui, box)

    # The other fields, typed as a person would.
    cc = ui.find(ui.at.ROLE_TEXT, "Cc :", box)
    ui.focus(cc)
    type_line(ui, cc, CC)
    subject = ui.find(ui.at.ROLE_TEXT, "Objet :", box)
    ui.focus(subject)
    type_line(ui, subject, SUBJECT)
    check(ui.text(subject) == SUBJECT, "the subject with its accents as typed")
    editor = ui.find(ui.at.ROLE_TEXT, "Message", box)
    ui.focus(editor)
    type_line(ui, editor, "Bonjour à tous,")
    key("Return")
    type_line(ui, editor, "Voici les photos de la fête.")
    key("Return")
    type_line(ui, editor, "Bises, à bientôt !")
    key("ctrl+Home")
    key("shift+End")
    ui.click(ui.button("Gras", box))
    key("ctrl+Home")
    key("Down")
    ui.click(ui.button("Alignement centré", box))

    # A click on a copy shows it over the editor.
    ui.click(listing.getChildAtIndex(0))
    time.sleep(1.5)
    shot("05-send-box-preview")

    ui.click(ui.button("Envoyer", box))  # it opens a modal box: a real click, not an action call
    advice = ui.dialog("Nombre de fichiers joints important", "the split advice")
    time.sleep(0.3)
    shot("06-split-advice")
    yes = ui.find(ui.at.ROLE_PUSH_BUTTON, "^&?(Oui|Yes)$", advice, exact=False)
    ui.press(yes)
    shots = []
    deadline = time.time() + 60
    while time.time() < deadline and ui.status(box) != "Envoyé avec succès !":
        if len(shots) < 3 and ui.status(box).startswith("Envoi du courrier"):
            shots.append(shot("07-send-box-sending-%d" % len(shots)))
        time.sleep(0.05)
    check(ui.status(box) == "Envoyé avec succès !", "the status says the send went out")
    mails = received(out)
    count = len(mails)
    check(count >= 2, "the copies went out as %d mails" % count)
    seen = []
    for n, name in enumerate(mails, start=1):
        with open(os.path.join(out, name), "rb") as f:
            msg = email.message_from_bytes(f.read(), policy=email.policy.default)
        check(str(msg["subject"]) == "%s  %d/%d" % (SUBJECT, n, count), "mail %d titled %d/%d" % (n, n, count))
        check(sorted((a.display_name, a.addr_spec) for a in msg["to"].addresses) == sorted(CONTACTS),
              "mail %d to Anne and Paul, from the address book" % n)
        check([a.addr_spec for a in msg["cc"].addresses] == [CC], "mail %d copied to Marie" % n)
        sender = msg["from"].addresses[0]
        check((sender.display_name, sender.addr_spec) == SENDER, "mail %d from Léa" % n)
        html = msg.get_body(("html",)).get_content()
        plain = msg.get_body(("plain",)).get_content()
        check(re.search(r"<b>[^<]*Bonjour", html) is not None, "mail %d: the first line in bold" % n)
        check(re.search(r"(?i)center[^>]*>.*Voici les photos", html, re.S) is not None,
              "mail %d: the second line centred" % n)
        check("Voici les photos de la fête." in plain and "Bises, à bientôt !" in plain, "mail %d: a plain-text part %r" % (n, plain))
        weight = 0
        for part in msg.iter_attachments():
            data = part.get_payload(decode=True)
            name = part.get_filename()
            with open(os.path.join(photos, "Ambrelo_Web", name), "rb") as f:
                check(f.read() == data, "mail %d: %s identical to its web copy" % (n, name))
            seen.append(name)
            weight += len(data) // 1000
        check(weight < LIMIT_KO, "mail %d under %d ko" % (n, LIMIT_KO))
    check(sorted(seen) == made, "every copy sent exactly once")

    # A server that stops answering: "Arrêter" ends the send, nothing more goes out.
    open(stall, "w").close()
    ui.click(ui.button("Envoyer", box))  # it opens a modal box: a real click, not an action call
    advice = ui.dialog("Nombre de fichiers joints important", "the split advice again")
    ui.press(ui.find(ui.at.ROLE_PUSH_BUTTON, "^&?(Oui|Yes)$", advice, exact=False))
    wait_for(lambda: ui.status(box).startswith("Envoi du courrier 1/"), "the first mail on its way")
    time.sleep(1.0)
    ui.click(ui.button("Arrêter", box))
    wait_for(lambda: ui.status(box) == "Annulé", "the status says Annulé", timeout=15)
    shot("08-send-box-cancelled")
    os.remove(stall)
    time.sleep(3)
    check(len(received(out)) == count, "nothing more went out after Arrêter")
    check(app.poll() is None, "the program goes on")


if __name__ == "__main__":
    main()
    print("e2e: all checks passed")
