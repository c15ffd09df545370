#!/usr/bin/env python3
"""A minimal remote control in Python/Tk, the yardstick for QARN's key press.

One window with a Play key. Pressing P (or clicking the key) sends the same
GET that QARN sends for Play to a Dune HD player at HOST:PORT, on a
connection of its own, and shows the key held down for 150 ms; the answer is
read when it comes, without blocking the window.

    tk_remote.py 127.0.0.1:8080
"""

import socket
import sys
import tkinter

PLAY = b"GET /cgi-bin/do?cmd=ir_code&ir_code=B748BF00 HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n"


def main():
    host, port = sys.argv[1].rsplit(":", 1)
    port = int(port)
    request = PLAY % sys.argv[1].encode()
    root = tkinter.Tk()
    root.title("Tk remote")
    key = tkinter.Button(root, text="Play", width=12, height=3)
    key.pack(padx=20, pady=20)

    def answer_arrived(sock, _mask):
        try:
            data = sock.recv(65536)
        except OSError:
            data = b""
        if not data:
            root.tk.deletefilehandler(sock)
            sock.close()

    def release():
        key.config(relief=tkinter.RAISED)

    def press(_event=None):
        sock = socket.create_connection((host, port), timeout=5)
        sock.sendall(request)
        sock.setblocking(False)
        root.tk.createfilehandler(sock, tkinter.READABLE, answer_arrived)
        key.config(relief=tkinter.SUNKEN)
        root.after(150, release)

    key.config(command=press)
    root.bind("<KeyPress-p>", press)
    root.mainloop()


if __name__ == "__main__":
    main()
