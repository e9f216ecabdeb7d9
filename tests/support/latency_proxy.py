#!/usr/bin/python3
"""A loopback FTP proxy that makes a local server behave like one far away.

Every byte in either direction, on the control connection and on every data connection, is
held for the set one-way delay before it is passed on, so a round trip costs twice that delay.
Data connections go through the proxy too: passive replies (227, 229) are rewritten to a port
of the proxy that leads to the server's port, and active commands (PORT, EPRT) to a port of the
proxy that the server connects to and that leads on to the client.

    latency_proxy.py --target 127.0.0.1:2121 --delay-ms 10 [--port 0] [--lifetime 600]
                     [--count-file FILE] [--plain]

It prints the port it listens on as one line, and stops by itself after --lifetime seconds.
Each data connection it relays is told on standard error.

With --count-file it counts, over all control connections, what the clients sent: at the end
(lifetime over, SIGTERM or SIGINT) FILE gets the lines "sessions N" (control connections),
"commands N" (command lines) and "turns N". A turn begins each time a client sends after a
reply has been passed back to it: commands sent one by one, each after the reply to the one
before, are a turn each, while commands sent together before their replies are read (pipelined)
are one turn. Turns are the round trips the client waited for; the wait for the greeting is not
one of them.

With --plain it reads nothing of what it passes: each connection is one stream held back both
ways, for protocols that are not FTP (SSH, whose bytes could look like an FTP line).
"""
import argparse
import asyncio
import re
import signal
import sys

HOST = "127.0.0.1"
PASV_REPLY = re.compile(rb"^227 .*?(\d+),(\d+),(\d+),(\d+),(\d+),(\d+)")
EPSV_REPLY = re.compile(rb"^229 .*?\((.)\1\1(\d+)\1\)")
PORT_COMMAND = re.compile(rb"^PORT (\d+),(\d+),(\d+),(\d+),(\d+),(\d+)\s*$", re.IGNORECASE)
EPRT_COMMAND = re.compile(rb"^EPRT (.)(\d)\1([^|]+)\1(\d+)\1\s*$", re.IGNORECASE)


class DelayedPipe:
    """Passes what one side sends to the other side, each chunk after the one-way delay."""

    def __init__(self, reader, writer, delay, rewrite=None, passed=None):
        self.reader = reader
        self.writer = writer
        self.delay = delay
        self.rewrite = rewrite  # for the control connection: called per line, returns bytes
        self.passed = passed  # called after each chunk has been passed on
        self.queue = asyncio.Queue()

    async def run(self):
        await asyncio.gather(self._read(), self._write())

    async def _read(self):
        loop = asyncio.get_running_loop()
        try:
            while True:
                if self.rewrite:
                    chunk = await self.reader.readline()
                    if chunk:
                        chunk = await self.rewrite(chunk)
                else:
                    chunk = await self.reader.read(65536)
                if not chunk:
                    break
                self.queue.put_nowait((loop.time() + self.delay, chunk))
        except (ConnectionError, asyncio.IncompleteReadError, ValueError):
            pass
        self.queue.put_nowait((loop.time() + self.delay, b""))

    async def _write(self):
        loop = asyncio.get_running_loop()
        while True:
            due, chunk = await self.queue.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            try:
                if not chunk:
                    if self.writer.can_write_eof():
                        self.writer.write_eof()
                    else:
                        self.writer.close()
                    return
                self.writer.write(chunk)
                await self.writer.drain()
                if self.passed:
                    self.passed()
            except (ConnectionError, OSError):
                return


async def pipe_both_ways(a_reader, a_writer, b_reader, b_writer, delay,
                         rewrite_a_to_b=None, rewrite_b_to_a=None, passed_to_a=None):
    await asyncio.gather(DelayedPipe(a_reader, b_writer, delay, rewrite_a_to_b).run(),
                         DelayedPipe(b_reader, a_writer, delay, rewrite_b_to_a, passed_to_a).run(),
                         return_exceptions=True)
    for w in (a_writer, b_writer):
        w.close()


async def relay_once(connect_host, connect_port, delay):
    """Listens on a new port of the proxy; the first connection made to it is relayed to
    connect_host:connect_port. Returns the port."""
    async def on_accept(reader, writer):
        server.close()
        try:
            far_reader, far_writer = await asyncio.open_connection(connect_host, connect_port)
        except OSError:
            writer.close()
            return
        print("data connection relayed to %s:%d" % (connect_host, connect_port),
              file=sys.stderr, flush=True)
        await pipe_both_ways(reader, writer, far_reader, far_writer, delay)

    server = await asyncio.start_server(on_accept, HOST, 0)
    asyncio.get_running_loop().call_later(60, server.close)  # nobody came: give the port back
    return server.sockets[0].getsockname()[1]


def pasv_address(port):
    return ",".join(HOST.split(".") + [str(port >> 8), str(port & 255)])


class Counts:
    """What the clients sent on their control connections, summed over all of them."""

    def __init__(self):
        self.sessions = 0
        self.commands = 0
        self.turns = 0

    def write(self, path):
        with open(path, "w") as f:
            f.write("sessions %d\ncommands %d\nturns %d\n"
                    % (self.sessions, self.commands, self.turns))


class TurnTracker:
    """One control connection's part of the counts: a command line read from the client
    begins a turn when a reply line has been passed back to it since its last command."""

    def __init__(self, counts):
        self.counts = counts
        self.replied = False
        counts.sessions += 1

    def command(self):
        self.counts.commands += 1
        if self.replied:
            self.counts.turns += 1
            self.replied = False

    def reply_passed(self):
        self.replied = True


class ControlSession:
    def __init__(self, target_host, target_port, delay, counts):
        self.target_host = target_host
        self.target_port = target_port
        self.delay = delay
        self.counts = counts

    async def server_line(self, line):
        m = PASV_REPLY.match(line)
        if m:
            n = [int(x) for x in m.groups()]
            port = await relay_once(".".join(map(str, n[:4])), n[4] * 256 + n[5], self.delay)
            return b"227 Entering Passive Mode (" + pasv_address(port).encode() + b").\r\n"
        m = EPSV_REPLY.match(line)
        if m:
            port = await relay_once(self.target_host, int(m.group(2)), self.delay)
            return b"229 Entering Extended Passive Mode (|||%d|)\r\n" % port
        return line

    async def client_line(self, line):
        """Rewrites PORT and EPRT to a port of the proxy."""
        m = PORT_COMMAND.match(line)
        if m:
            n = [int(x) for x in m.groups()]
            port = await relay_once(".".join(map(str, n[:4])), n[4] * 256 + n[5], self.delay)
            return b"PORT " + pasv_address(port).encode() + b"\r\n"
        m = EPRT_COMMAND.match(line)
        if m:
            port = await relay_once(m.group(3).decode(), int(m.group(4)), self.delay)
            return b"EPRT |1|" + HOST.encode() + b"|%d|\r\n" % port
        return line

    async def serve(self, client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection(
                self.target_host, self.target_port)
        except OSError:
            client_writer.close()
            return
        tracker = TurnTracker(self.counts)

        async def from_client(line):
            tracker.command()
            return await self.client_line(line)

        await pipe_both_ways(client_reader, client_writer, server_reader, server_writer,
                             self.delay, from_client, self.server_line, tracker.reply_passed)


async def serve_plain(target_host, target_port, delay, counts, client_reader, client_writer):
    try:
        server_reader, server_writer = await asyncio.open_connection(target_host, target_port)
    except OSError:
        client_writer.close()
        return
    counts.sessions += 1
    await pipe_both_ways(client_reader, client_writer, server_reader, server_writer, delay)


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--target", required=True, help="host:port of the FTP server")
    parser.add_argument("--delay-ms", type=float, required=True, help="one-way delay")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--lifetime", type=float, default=600)
    parser.add_argument("--count-file", help="where the counts go at the end")
    parser.add_argument("--plain", action="store_true", help="relay bytes, read no FTP")
    args = parser.parse_args()
    host, _, port = args.target.rpartition(":")
    counts = Counts()
    session = ControlSession(host, int(port), args.delay_ms / 1000.0, counts)
    serve = session.serve
    if args.plain:
        def serve(reader, writer):
            return serve_plain(host, int(port), args.delay_ms / 1000.0, counts, reader, writer)
    server = await asyncio.start_server(serve, HOST, args.port)
    # SIGTERM and SIGINT end the proxy as the end of its lifetime does, counts written.
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for signum in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(signum, stop.set)
    print(server.sockets[0].getsockname()[1], flush=True)
    try:
        await asyncio.wait_for(stop.wait(), args.lifetime)
    except asyncio.TimeoutError:
        pass
    server.close()
    if args.count_file:
        counts.write(args.count_file)


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
