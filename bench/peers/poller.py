#!/usr/bin/env python3
"""A minimal status poller in Python, the yardstick for QARN's idle cost.

Asks a Dune HD player at HOST:PORT for its status every 2 s, as QARN does
while something plays, reads the answer's parameters and prints nothing.

    poller.py 127.0.0.1:8080
"""

import re
import socket
import sys
import time

PARAM = re.compile(rb'<param name="([^"]*)" value="([^"]*)"')


def poll(host, port, request):
    with socket.create_connection((host, port), timeout=5) as sock:
        sock.sendall(request)
        data = b""
        while True:
            piece = sock.recv(65536)
            if not piece:
                break
            data += piece
    return dict(PARAM.findall(data))


def main():
    host, port = sys.argv[1].rsplit(":", 1)
    port = int(port)
    request = (b"GET /cgi-bin/do?cmd=status HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n"
               % sys.argv[1].encode())
    state = {}
    while True:
        try:
            state = poll(host, port, request)
        except OSError:
            state = {}
        time.sleep(2.0)


if __name__ == "__main__":
    main()
