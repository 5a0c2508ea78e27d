#!/usr/bin/env python3
"""MOVILEX in a pseudo-terminal of 80x25 with TERM=xterm-256color, as a person
starts it: the CPU time from the start until Menu #1 is shown, and the bytes
the terminal is sent for a digit typed into a prompt. Prints the minimum and
median over the runs. Budgets: 8 ms of CPU to Menu #1, 12 bytes a digit.

    bench/terminal-session.py [MOVILEX_BINARY] [RUNS]

Nothing but the standard library; the terminal answers no questions, so the
start-up probe waits out its time (idle, not CPU)."""

import fcntl
import glob
import os
import pty
import select
import statistics
import struct
import sys
import termios
import time

F1 = b"\x1bOP"


def cpu_ms(pid):
    """CPU time of every thread of the process so far (schedstat: ns)."""
    total = 0
    for name in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            with open(name) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total / 1e6


def read(fd, marker=None, quiet=0.15, limit=20.0):
    """Output until `marker` shows, or until it has been quiet for `quiet`."""
    out = b""
    end = time.time() + limit
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            if marker is None:
                break
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
        if marker is not None and marker in out:
            break
    return out


def session(binary, digits):
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    for name in ("COLORTERM", "TMUX", "MOVILEX_GRAPHICS"):
        env.pop(name, None)
    size = struct.pack("HHHH", 25, 80, 0, 0)
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, size)
        os.execve(binary, [binary], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, size)
    try:
        if b"pleasure" not in read(fd, b"pleasure"):
            raise RuntimeError("Menu #1 did not show")
        read(fd)  # the rest of the menu's bytes
        menu = cpu_ms(pid)
        os.write(fd, F1)
        read(fd)
        os.write(fd, F1)
        read(fd, b"number of points")
        read(fd)
        sizes = []
        for _ in range(digits):
            os.write(fd, b"7")
            sizes.append(len(read(fd, quiet=0.08)))
            os.write(fd, b"\x7f")
            read(fd, quiet=0.08)
        return menu, sizes
    finally:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        os.close(fd)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    binary = sys.argv[1] if len(sys.argv) > 1 else None
    if binary is None:
        for candidate in ("build/release/movilex", "build/test/movilex"):
            path = os.path.join(here, "..", candidate)
            if os.access(path, os.X_OK):
                binary = path
                break
    if binary is None:
        sys.exit("no movilex binary: build it first")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    menus, sizes = [], []
    for _ in range(runs):
        menu, digit_sizes = session(os.path.abspath(binary), 5)
        menus.append(menu)
        sizes.extend(digit_sizes)
    print("%-34s %8s %8s" % ("", "min", "median"))
    print("%-34s %8.2f %8.2f" % ("CPU ms, start to Menu #1", min(menus), statistics.median(menus)))
    print("%-34s %8d %8d" % ("bytes for a typed digit", min(sizes), statistics.median(sizes)))


if __name__ == "__main__":
    main()
