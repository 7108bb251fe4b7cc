#!/usr/bin/env python3
"""A canned-reply HTTP server on 127.0.0.1 for the web-service tests.

usage: canned_http_server.py FOLDER

Prints its port on a line of its own once it listens. For each connection it
reads one request (headers and a Content-Length body), stores it as
FOLDER/request-N (N counting from 1, written whole before anything is sent
back), then answers the bytes of FOLDER/reply as they stand and closes. While
FOLDER/silent exists it answers nothing and waits for the client to give up;
while FOLDER/drip exists (holding a number of milliseconds) it sends the reply
one byte at a time, that long apart.
"""
import os
import socket
import sys
import time


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return data
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(body) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        body += chunk
    return head + b"\r\n\r\n" + body


def store(folder, number, request):
    path = os.path.join(folder, "request-%d" % number)
    with open(path + ".tmp", "wb") as f:
        f.write(request)
    os.replace(path + ".tmp", path)


def main():
    folder = sys.argv[1]
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    print(server.getsockname()[1], flush=True)
    number = 0
    while True:
        conn, _ = server.accept()
        with conn:
            request = read_request(conn)
            number += 1
            store(folder, number, request)
            if os.path.exists(os.path.join(folder, "silent")):
                while conn.recv(65536):
                    pass
                continue
            with open(os.path.join(folder, "reply"), "rb") as f:
                reply = f.read()
            try:
                drip = os.path.join(folder, "drip")
                if os.path.exists(drip):
                    with open(drip) as f:
                        pause = int(f.read()) / 1000.0
                    for i in range(len(reply)):
                        conn.sendall(reply[i:i + 1])
                        time.sleep(pause)
                else:
                    conn.sendall(reply)
                conn.shutdown(socket.SHUT_WR)
            except OSError:
                pass


if __name__ == "__main__":
    main()
