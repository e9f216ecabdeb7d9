#!/usr/bin/python3
"""The demo FTP server of scripts/run: serves DIR read-write on 127.0.0.1 to the user USER with
the password PASSWORD, on a free port that it prints on its first line of output, and runs until
it is stopped. Names travel as UTF-8.

    serve.py DIR USER PASSWORD

pyftpdlib imports only under Debian's own /usr/bin/python3.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: serve.py DIR USER PASSWORD")
    root, user, password = sys.argv[1:]
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    handler = type("DemoHandler", (FTPHandler,), {})
    handler.authorizer = authorizer
    handler.banner = "Lumaro demo server ready."
    handler.use_encoding = "utf8"
    logging.basicConfig(level=logging.INFO, stream=sys.stderr)
    # Port 0: the system picks a free port; tell it before serving.
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
