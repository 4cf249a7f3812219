"""A real SMTP server for the mail tests, on one address and a free port.

Prints "PORT <n>" once it accepts connections. Every received mail is kept as
<out>/<n>.eml, and <out>/<n>.txt holds what Python's email package reads in
it, one fact a line ("key<TAB>value", line breaks written as \\n); the
attachments are written as <out>/<n>.att/<file name>. Each AUTH attempt
appends a line to <out>/auth.log.
"""
import argparse
import asyncio
import email
import email.policy
import email.utils
import logging
import os
import signal
import socket
import ssl
import sys
import threading
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port(host):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind((host, 0))
        return s.getsockname()[1]


def esc(text):
    return text.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n").replace("\t", "\\t")


def encrypted(server, session):
    transport = server.transport
    return bool(session.ssl) or (transport is not None and transport.get_extra_info("ssl_object") is not None)


def describe(raw, envelope, session, tls, out, number):
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    facts = [("mail_from", envelope.mail_from), ("tls", "1" if tls else "0"),
             ("auth_user", session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else "")]
    facts += [("rcpt", r) for r in envelope.rcpt_tos]
    facts += [("header", k) for k in msg.keys()]
    facts.append(("subject", str(msg["subject"] or "")))
    for key in ("from", "to", "cc"):
        for name, addr in email.utils.getaddresses([str(h) for h in msg.get_all(key, [])]):
            facts.append((key, name + "|" + addr))
    facts.append(("message_id", str(msg["message-id"] or "")))
    facts.append(("date", str(msg["date"] or "")))
    facts.append(("content_type", msg.get_content_type()))
    for part in msg.walk():
        ctype = part.get_content_type()
        if part.is_multipart():
            facts.append(("multipart", ctype))
            continue
        name = part.get_filename()
        if name is not None:
            folder = os.path.join(out, "%d.att" % number)
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, os.path.basename(name)), "wb") as f:
                f.write(part.get_payload(decode=True))
            facts.append(("attachment", name + "|" + ctype + "|" + str(part["content-transfer-encoding"])))
            # What a client that reads only Content-Type's name gets.
            facts.append(("attachment_type_name", str(part["content-type"].params.get("name"))))
        elif ctype in ("text/plain", "text/html"):
            facts.append((ctype.split("/")[1], part.get_content()))
            facts.append((ctype.split("/")[1] + "_charset", str(part.get_content_charset())))
    return "".join("%s\t%s\n" % (k, esc(v)) for k, v in facts)


class Handler:
    def __init__(self, out, reject_nth, sink, stall_file=None):
        self.stall_file = stall_file
        self.out = out
        self.count = 0
        self.reject_nth = reject_nth
        self.sink = sink
        self.lock = threading.Lock()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        # A stalled server: while the stall file exists, recipients wait
        # (at most a minute), as on a server that has stopped answering.
        for _ in range(600):
            if not (self.stall_file and os.path.exists(self.stall_file)):
                break
            await asyncio.sleep(0.1)
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            number = self.count
        if number == self.reject_nth:
            return "554 5.6.0 Message refused by test server"
        raw = envelope.original_content or envelope.content
        if self.sink:  # benchmarks: only the size is kept
            with open(os.path.join(self.out, "%d.size" % number), "w") as f:
                f.write(str(len(raw)))
            return "250 OK"
        with open(os.path.join(self.out, "%d.eml" % number), "wb") as f:
            f.write(raw)
        text = describe(raw, envelope, session, encrypted(server, session), self.out, number)
        with open(os.path.join(self.out, "%d.txt.tmp" % number), "w", encoding="utf-8") as f:
            f.write(text)
        os.rename(os.path.join(self.out, "%d.txt.tmp" % number), os.path.join(self.out, "%d.txt" % number))
        return "250 OK"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--out", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user", default="anne")
    p.add_argument("--password", default="secret")
    p.add_argument("--reject-nth", type=int, default=0)
    p.add_argument("--sink", action="store_true")
    p.add_argument("--port", type=int, default=0, help="0: any free port")
    p.add_argument("--implicit-tls", action="store_true", help="TLS from the first byte")
    p.add_argument("--stall-file", help="while this file exists, RCPT is not answered")
    a = p.parse_args()

    def authenticator(server, session, envelope, mechanism, auth_data):
        with open(os.path.join(a.out, "auth.log"), "a") as f:
            f.write("%s tls=%d\n" % (mechanism, 1 if encrypted(server, session) else 0))
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == a.user.encode()
              and auth_data.password == a.password.encode())
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    # aiosmtpd's advice about AUTH without TLS (tested on purpose) and its
    # own deprecation notes would only clutter the test output.
    warnings.simplefilter("ignore")
    logging.disable(logging.WARNING)
    kwargs = dict(authenticator=authenticator, auth_required=True, data_size_limit=500 * 1024 * 1024)
    implicit = None
    if a.cert:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(a.cert, a.key)
        if a.implicit_tls:
            # aiosmtpd only counts STARTTLS as TLS when it offers AUTH; here
            # the whole connection is TLS already.
            implicit = ctx
            kwargs.update(auth_require_tls=False)
        else:
            kwargs.update(tls_context=ctx, require_starttls=True, auth_require_tls=True)
    else:
        kwargs.update(auth_require_tls=False)
    port = a.port or free_port(a.host)
    controller = Controller(Handler(a.out, a.reject_nth, a.sink, a.stall_file), hostname=a.host, port=port,
                            ssl_context=implicit, **kwargs)
    try:
        controller.start()
    except Exception as e:  # the port is taken or needs privileges
        print("ERROR %s" % e, flush=True)
        return 1
    print("PORT %d" % port, flush=True)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    while not stop.wait(0.2):
        if os.getppid() == 1:  # the test that started us is gone
            break
    controller.stop()


if __name__ == "__main__":
    sys.exit(main())
