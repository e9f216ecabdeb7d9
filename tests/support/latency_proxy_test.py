#!/usr/bin/python3
"""The latency proxy passes files byte for byte in every data-connection mode, really holds
each direction back by the delay it was given, and counts the commands and turns of its clients."""
import ftplib
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = """
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
auth = DummyAuthorizer()
auth.add_anonymous(sys.argv[1], perm="elradfmw")
FTPHandler.authorizer = auth
FTPHandler.permit_foreign_addresses = True
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.address[1], flush=True)
server.serve_forever(timeout=0.5)
"""
DELAY_MS = 50


def start_printing_port(args, stderr=None):
    process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=stderr, text=True)
    return process, int(process.stdout.readline())


class LatencyProxyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp()
        with open(os.path.join(cls.root, "big.bin"), "wb") as f:
            f.write(os.urandom(2_500_000))
        cls.server, server_port = start_printing_port(
            ["/usr/bin/python3", "-c", SERVER, cls.root])
        cls.server_port = server_port
        cls.proxy_log = tempfile.TemporaryFile(mode="w+")
        cls.proxy, cls.port = start_printing_port(cls.proxy_command(), stderr=cls.proxy_log)

    @classmethod
    def proxy_command(cls, *extra):
        return [sys.executable, os.path.join(HERE, "latency_proxy.py"),
                "--target", "127.0.0.1:%d" % cls.server_port, "--delay-ms", str(DELAY_MS),
                "--lifetime", "120", *extra]

    @classmethod
    def tearDownClass(cls):
        for p in (cls.proxy, cls.server):
            p.kill()
            p.wait()
            p.stdout.close()
        cls.proxy_log.close()
        subprocess.run(["rm", "-rf", cls.root])

    def test_files_pass_byte_for_byte_in_every_mode(self):
        original = open(os.path.join(self.root, "big.bin"), "rb").read()
        modes = {"EPSV": [], "PASV": ["--disable-epsv"],
                 "EPRT": ["--ftp-port", "127.0.0.1"],
                 "PORT": ["--ftp-port", "127.0.0.1", "--disable-eprt"]}
        for name, flags in modes.items():
            with self.subTest(mode=name):
                down = os.path.join(self.root, "down-" + name)
                subprocess.run(["curl", "-sS", *flags, "-o", down,
                                "ftp://127.0.0.1:%d/big.bin" % self.port], check=True)
                self.assertEqual(open(down, "rb").read(), original)
                subprocess.run(["curl", "-sS", *flags, "-T", down,
                                "ftp://127.0.0.1:%d/up-%s" % (self.port, name)], check=True)
                self.assertEqual(open(os.path.join(self.root, "up-" + name), "rb").read(),
                                 original)
        # Both transfers of every mode went through the proxy, not around it.
        self.proxy_log.seek(0)
        relayed = self.proxy_log.read().count("data connection relayed")
        self.assertEqual(relayed, 2 * len(modes))

    def test_a_round_trip_costs_twice_the_delay(self):
        ftp = ftplib.FTP()
        ftp.connect("127.0.0.1", self.port, timeout=10)
        ftp.login()
        started = time.monotonic()
        for _ in range(5):
            ftp.voidcmd("NOOP")
        elapsed = time.monotonic() - started
        ftp.quit()
        self.assertGreaterEqual(elapsed, 5 * 2 * DELAY_MS / 1000.0)

    def test_counts_commands_and_turns_at_sigterm(self):
        # Each session: the login (USER, PASS: two turns), `singles` NOOPs one after the other's
        # reply (a turn each), `batch` NOOPs sent together before any reply is read (one turn),
        # QUIT (one turn).
        cases = [  # (singles, batch per session), sessions
            ([(0, 0)], (1, 3, 3)),
            ([(3, 2)], (1, 8, 7)),
            ([(1, 4), (2, 1)], (2, 14, 11)),
        ]
        for sessions, expected in cases:
            with self.subTest(sessions=sessions):
                count_file = os.path.join(self.root, "counts")
                proxy, port = start_printing_port(
                    self.proxy_command("--count-file", count_file))
                for singles, batch in sessions:
                    ftp = ftplib.FTP()
                    ftp.connect("127.0.0.1", port, timeout=10)
                    ftp.login()
                    for _ in range(singles):
                        ftp.voidcmd("NOOP")
                    if batch:
                        ftp.sock.sendall(b"NOOP\r\n" * batch)
                        for _ in range(batch):
                            self.assertTrue(ftp.getresp().startswith("200"))
                    ftp.quit()
                proxy.send_signal(signal.SIGTERM)
                proxy.wait(timeout=10)
                proxy.stdout.close()
                with open(count_file) as f:
                    counts = dict(line.split() for line in f)
                os.remove(count_file)
                self.assertEqual((int(counts["sessions"]), int(counts["commands"]),
                                  int(counts["turns"])), expected)

    def test_plain_mode_passes_bytes_that_look_like_ftp_unchanged(self):
        # An echo server behind a plain proxy: a line shaped like a passive reply comes back
        # as it was sent, not rewritten to a port of the proxy, and late by a round trip.
        import socket
        import threading
        echo = socket.socket()
        echo.bind(("127.0.0.1", 0))
        echo.listen(1)

        def serve():
            conn, _ = echo.accept()
            while True:
                data = conn.recv(65536)
                if not data:
                    break
                conn.sendall(data)
            conn.close()

        threading.Thread(target=serve, daemon=True).start()
        proxy, port = start_printing_port(
            [sys.executable, os.path.join(HERE, "latency_proxy.py"), "--target",
             "127.0.0.1:%d" % echo.getsockname()[1], "--delay-ms", str(DELAY_MS), "--plain"])
        sent = b"227 Entering Passive Mode (127,0,0,1,4,1)\r\n" + bytes(range(256)) * 64
        with socket.create_connection(("127.0.0.1", port), timeout=10) as client:
            started = time.monotonic()
            client.sendall(sent)
            client.shutdown(socket.SHUT_WR)
            received = b""
            while True:
                data = client.recv(65536)
                if not data:
                    break
                received += data
            elapsed = time.monotonic() - started
        proxy.kill()
        proxy.wait()
        proxy.stdout.close()
        echo.close()
        self.assertEqual(received, sent)
        self.assertGreaterEqual(elapsed, 2 * DELAY_MS / 1000.0)


if __name__ == "__main__":
    unittest.main()
