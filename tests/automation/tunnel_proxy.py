#!/usr/bin/python3
"""A proxy peer for tests: HTTP CONNECT and SOCKS5 (with user name and
password) on one loopback port. Writes its port to --ready once listening and
a line "<kind> <user> <host>:<port>" to --log for every tunnel it opens.
Credentials other than --user/--password are refused."""
import argparse
import base64
import socket
import struct
import threading


def relay(a, b):
    def pump(src, dst):
        try:
            while True:
                data = src.recv(65536)
                if not data:
                    break
                dst.sendall(data)
        except OSError:
            pass
        finally:
            for s in (src, dst):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
    threading.Thread(target=pump, args=(a, b), daemon=True).start()
    pump(b, a)


def recv_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise OSError("closed")
        data += chunk
    return data


class Proxy:
    def __init__(self, args):
        self.args = args
        self.log_lock = threading.Lock()

    def log(self, line):
        with self.log_lock, open(self.args.log, "a") as f:
            f.write(line + "\n")

    def http(self, conn, first):
        head = first
        while b"\r\n\r\n" not in head:
            chunk = conn.recv(4096)
            if not chunk:
                return
            head += chunk
        lines = head.split(b"\r\n\r\n", 1)[0].decode("latin-1").split("\r\n")
        parts = lines[0].split()
        if len(parts) < 2 or parts[0] != "CONNECT":
            conn.sendall(b"HTTP/1.1 405 Method Not Allowed\r\n\r\n")
            return
        user = ""
        for line in lines[1:]:
            name, _, value = line.partition(":")
            if name.strip().lower() == "proxy-authorization":
                scheme, _, token = value.strip().partition(" ")
                if scheme.lower() == "basic":
                    user, _, password = base64.b64decode(token).decode().partition(":")
                    if (user, password) != (self.args.user, self.args.password):
                        user = None
        if user != self.args.user:
            conn.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n")
            return
        host, _, port = parts[1].rpartition(":")
        upstream = socket.create_connection((host, int(port)))
        self.log("http %s %s:%s" % (user, host, port))
        conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        relay(conn, upstream)

    def socks5(self, conn):
        count = recv_exact(conn, 1)[0]
        methods = recv_exact(conn, count)
        if 2 not in methods:
            conn.sendall(b"\x05\xff")
            return
        conn.sendall(b"\x05\x02")
        recv_exact(conn, 1)
        user = recv_exact(conn, recv_exact(conn, 1)[0]).decode()
        password = recv_exact(conn, recv_exact(conn, 1)[0]).decode()
        if (user, password) != (self.args.user, self.args.password):
            conn.sendall(b"\x01\x01")
            return
        conn.sendall(b"\x01\x00")
        _, command, _, kind = recv_exact(conn, 4)
        if kind == 1:
            host = socket.inet_ntoa(recv_exact(conn, 4))
        elif kind == 3:
            host = recv_exact(conn, recv_exact(conn, 1)[0]).decode()
        else:
            host = socket.inet_ntop(socket.AF_INET6, recv_exact(conn, 16))
        port = struct.unpack("!H", recv_exact(conn, 2))[0]
        if command != 1:
            conn.sendall(b"\x05\x07\x00\x01" + b"\0" * 6)
            return
        upstream = socket.create_connection((host, port))
        self.log("socks5 %s %s:%d" % (user, host, port))
        conn.sendall(b"\x05\x00\x00\x01" + b"\0" * 6)
        relay(conn, upstream)

    def serve(self, conn):
        try:
            first = conn.recv(1)
            if first == b"\x05":
                self.socks5(conn)
            elif first:
                self.http(conn, first)
        except (OSError, ValueError, UnicodeDecodeError):
            pass
        finally:
            conn.close()


def main():
    parser = argparse.ArgumentParser()
    for name in ("--ready", "--log", "--user", "--password"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    proxy = Proxy(args)
    with open(args.ready + ".tmp", "w") as f:
        f.write("%d\n" % listener.getsockname()[1])
    import os
    os.rename(args.ready + ".tmp", args.ready)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=proxy.serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
