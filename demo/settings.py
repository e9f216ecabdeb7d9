#!/usr/bin/python3
"""Points Lumaro's settings file at the demo server, without ever touching a real server.

    settings.py INI NAME HOST PORT USER PASSWORD LOCAL_DIR

The settings file holds GB18030 text; its section [shuji] keeps the server to connect to under
IP信息 as NAME|HOST|PORT|USER|PASSWORD.
- No file yet: writes one with IP信息 for the demo server, 自动连接=真 (connect at start) and
  本地目录=LOCAL_DIR (the left pane's folder).
- IP信息 names the demo server (same NAME and HOST): only its port is brought up to date.
- No IP信息 yet: adds the three keys above, each only where it is missing.
- IP信息 names any other server: the file is left exactly as it is.
Prints what it did.
"""
import os
import sys

SECTION = "shuji"
ENCODING = "gb18030"


def split_lines(text):
    """The lines with their endings, so that untouched lines are written back unchanged."""
    return text.splitlines(keepends=True)


def section_range(lines):
    """(first line after the [shuji] header, end of that section), or None without one."""
    start = None
    for i, line in enumerate(lines):
        stripped = line.strip()
        if stripped.startswith("[") and stripped.endswith("]"):
            if start is not None:
                return start, i
            if stripped[1:-1].strip().lower() == SECTION:
                start = i + 1
    return None if start is None else (start, len(lines))


def find_key(lines, bounds, key):
    for i in range(*bounds):
        name, equals, _ = lines[i].partition("=")
        if equals and name.strip().lower() == key.lower():  # ASCII case does not count
            return i
    return None


def value_of(line):
    return line.partition("=")[2].strip()


def ending_of(lines):
    return "\r\n" if not lines or lines[0].endswith("\r\n") else "\n"


def add_keys(lines, pairs):
    """Adds key=value lines at the end of [shuji] (after its last non-blank line)."""
    eol = ending_of(lines)
    bounds = section_range(lines)
    if bounds is None:
        if lines and not lines[-1].endswith("\n"):
            lines[-1] += eol
        lines.append("[" + SECTION + "]" + eol)
        bounds = (len(lines), len(lines))
    at = bounds[0]
    for i in range(*bounds):
        if lines[i].strip():
            at = i + 1
    if at > 0 and not lines[at - 1].endswith("\n"):
        lines[at - 1] += eol
    lines[at:at] = [key + "=" + value + eol for key, value in pairs]


def write_atomically(path, lines):
    """Replaces the file in one step. It holds the password, so it is readable by its owner
    only, from the moment the temporary file exists; a symbolic link is written through."""
    path = os.path.realpath(path)
    temporary = path + ".demo-tmp"
    if os.path.lexists(temporary):
        os.unlink(temporary)
    fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    os.fchmod(fd, 0o600)
    with os.fdopen(fd, "wb") as f:
        f.write("".join(lines).encode(ENCODING, errors="surrogateescape"))
    os.replace(temporary, path)


def main():
    if len(sys.argv) != 8:
        sys.exit("usage: settings.py INI NAME HOST PORT USER PASSWORD LOCAL_DIR")
    path, name, host, port, user, password, local_dir = sys.argv[1:]
    connection = "|".join((name, host, port, user, password))
    wanted = [("IP信息", connection), ("自动连接", "真"), ("本地目录", local_dir)]

    if not os.path.exists(path):
        write_atomically(path, ["[" + SECTION + "]\r\n"] +
                         [key + "=" + value + "\r\n" for key, value in wanted])
        print("settings: wrote " + path + " for the demo server")
        return

    with open(path, "rb") as f:
        lines = split_lines(f.read().decode(ENCODING, errors="surrogateescape"))
    bounds = section_range(lines) or (0, 0)
    at = find_key(lines, bounds, "IP信息")
    if at is None:
        add_keys(lines, [(k, v) for k, v in wanted if find_key(lines, bounds, k) is None])
        write_atomically(path, lines)
        print("settings: added the demo server to " + path)
        return

    pieces = value_of(lines[at]).split("|")
    if len(pieces) < 3 or pieces[0] != name or pieces[1] != host:
        print("settings: " + path + " names another server; left as it is")
        return
    if pieces[2] == port:
        print("settings: " + path + " already names the demo server")
        return
    pieces[2] = port
    line = lines[at]
    eol = line[len(line.rstrip("\r\n")):]
    lines[at] = line.partition("=")[0] + "=" + "|".join(pieces) + eol
    write_atomically(path, lines)
    print("settings: the demo server's port in " + path + " is now " + port)


if __name__ == "__main__":
    main()
