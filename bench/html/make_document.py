#!/usr/bin/env python3
"""Writes a mixed-format RTF message of about N characters of text, as a
rich-edit control would save it: several fonts, sizes and colours, bold,
italic and underline runs, centred and right-aligned paragraphs, accented
letters, a few underlined links and "<" signs.

usage: make_document.py CHARS > message.rtf
"""
import random
import sys

WORDS = ("photo web copie envoi message bonjour soleil montagne lac Annecy "
         "été café hôtel fenêtre journée voilà très déjà à où ça Noël").split()
FONTS = ["Arial", "Times New Roman", "Verdana", "Georgia"]
COLORS = [(0, 0, 0), (192, 0, 0), (0, 112, 192), (0, 128, 0)]


def escape(text):
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ord(ch) < 128:
            out.append(ch)
        else:
            out.append("\\'%02x" % ch.encode("cp1252")[0])
    return "".join(out)


def main():
    target = int(sys.argv[1])
    rnd = random.Random(42)
    head = ["{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl"]
    head += ["{\\f%d\\fnil\\fcharset0 %s;}" % (i, f) for i, f in enumerate(FONTS)]
    head.append("}\r\n{\\colortbl ;")
    head += ["\\red%d\\green%d\\blue%d;" % c for c in COLORS[1:]]
    head.append("}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 ")
    body, count, line = [], 0, 0
    while count < target:
        kind = rnd.random()
        if kind < 0.04:
            text = "site<http://exemple.fr/%d>" % count
            body.append("\\ul %s\\ulnone  " % escape(text))
            count += len(text) + 1
            continue
        words = " ".join(rnd.choice(WORDS) for _ in range(rnd.randint(2, 8)))
        if kind < 0.06:
            words += " a < b"
        style = []
        if rnd.random() < 0.2:
            style.append("\\b")
        if rnd.random() < 0.15:
            style.append("\\i")
        if rnd.random() < 0.1:
            style.append("\\ul")
        style.append("\\cf%d" % rnd.randrange(len(COLORS)))
        style.append("\\f%d\\fs%d" % (rnd.randrange(len(FONTS)), rnd.choice([20, 20, 24, 28])))
        body.append("%s %s\\b0\\i0\\ulnone\\cf0  " % ("".join(style), escape(words)))
        count += len(words) + 1
        line += len(words) + 1
        if line > 300:
            body.append("\\par\r\n\\pard%s " % rnd.choice(["", "", "\\qc", "\\qr"]))
            count += 2
            line = 0
    sys.stdout.write("".join(head) + "".join(body) + "\\par\r\n}\r\n")


main()
