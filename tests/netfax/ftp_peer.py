#!/usr/bin/python3
"""A private FTP store for the fax tests: one account, a temporary root, a
free port on 127.0.0.1, and optionally TLS (explicit, AUTH TLS, required on
the control and data channels). Writes the port to the ready file once it
listens, then serves until it is terminated."""
import argparse
import logging
import os
import signal
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--ready", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()

    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elwadfmw")

    if args.cert:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class EagerTlsDataChannel(TLS_DTPHandler):
            # libcurl starts the data channel's handshake as soon as it
            # connects, before the transfer command; pyftpdlib would close
            # a data channel that is readable that early.
            def readable(self):
                if getattr(self, "_ssl_accepting", False):
                    return True
                return super().readable()

        handler = TLS_FTPHandler
        handler.dtp_handler = EagerTlsDataChannel
        from OpenSSL import SSL
        # Clients resume the control channel's TLS session on the data
        # channel; OpenSSL refuses that without a session id context.
        context = SSL.Context(SSL.TLS_SERVER_METHOD)
        context.set_session_id(b"talvix-fax-store")
        context.use_certificate_chain_file(args.cert)
        context.use_privatekey_file(args.key)
        handler.ssl_context = context
        handler.tls_control_required = True
        handler.tls_data_required = True
    else:
        handler = FTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = None
    handler.banner = "fax store ready"

    server = FTPServer(("127.0.0.1", 0), handler)
    server.max_cons = 64
    port = server.socket.getsockname()[1]
    tmp = args.ready + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(port))
    os.rename(tmp, args.ready)
    def stop(*_):
        raise KeyboardInterrupt
    signal.signal(signal.SIGTERM, stop)
    server.serve_forever(handle_exit=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
