"""A scripted SMTP server that stops answering in one chosen phase.

Speaks just enough SMTP in clear for one mail, on one address and a free
port, and prints "PORT <n>" once it listens. In the phase named by --stall
(greeting, rcpt, final, quit) it says nothing for --seconds before going on.
Every step is appended to <out>/log, one a line: "stall <phase>" when the
silence begins, "resume <phase>" when it ends, "accepted" once the mail is
taken, "gone" when the client left. --starttls-reply offers STARTTLS and
answers it with the given lines ("|" between lines) instead of going on.
"""
import argparse
import os
import socket
import sys
import threading
import time


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--out", required=True)
    p.add_argument("--stall", default="none")
    p.add_argument("--seconds", type=float, default=0)
    p.add_argument("--starttls-reply")
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)
    log_lock = threading.Lock()

    def log(line):
        with log_lock, open(os.path.join(a.out, "log"), "a") as f:
            f.write(line + "\n")

    def pause(phase):
        if a.stall == phase:
            log("stall " + phase)
            time.sleep(a.seconds)
            log("resume " + phase)

    def serve(conn):
        reader = conn.makefile("rb")
        try:
            pause("greeting")
            conn.sendall(b"220 stall.test ESMTP\r\n")
            while True:
                line = reader.readline()
                if not line:
                    break
                verb = line.strip().split(b" ")[0].upper()
                if verb in (b"EHLO", b"HELO"):
                    extra = b"250-STARTTLS\r\n" if a.starttls_reply else b""
                    conn.sendall(b"250-stall.test\r\n" + extra + b"250 8BITMIME\r\n")
                elif verb == b"STARTTLS" and a.starttls_reply:
                    lines = a.starttls_reply.split("|")
                    conn.sendall("".join(l + "\r\n" for l in lines).encode())
                    reader.read()  # whatever the client does next, until it leaves
                    break
                elif verb == b"MAIL":
                    conn.sendall(b"250 OK\r\n")
                elif verb == b"RCPT":
                    pause("rcpt")
                    conn.sendall(b"250 OK\r\n")
                elif verb == b"DATA":
                    conn.sendall(b"354 go on\r\n")
                    while reader.readline() not in (b".\r\n", b""):
                        pass
                    pause("final")
                    conn.sendall(b"250 OK queued\r\n")
                    log("accepted")
                elif verb == b"QUIT":
                    pause("quit")
                    conn.sendall(b"221 bye\r\n")
                    break
                else:
                    conn.sendall(b"250 OK\r\n")
        except OSError:
            pass
        log("gone")
        conn.close()

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((a.host, 0))
    server.listen(8)
    print("PORT %d" % server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
