#!/usr/bin/env python3
"""Key press -> request line on real windows: QARN beside a minimal Tk remote.

Runs on an X display (Xvfb with a window manager; scripts/bench-compare sets
that up inside a private network namespace). An emulated Dune HD player on
127.0.0.1 prints each request line as it arrives; this script stamps the line
when it reads it. A key press is faked through XTEST (as xdotool does) and
stamped just before it is flushed to the X server; the time to the Play
request's line is the latency. Both programs are measured by turns, in blocks,
in the same run; each press waits long enough for the press burst before it
to end. The CPU per press is the program's CPU time during the presses less
its idle rate over as long a time without presses.

    real_window.py --qarn build/src/app/qarn --emulator .../player-emulator \
        [--presses 200] [--rounds 2] [--tk bench/peers/tk_remote.py]
"""

import argparse
import ctypes
import os
import queue
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

PLAY = b"ir_code=B748BF00"


class Keyboard:
    """Key presses through XTEST on the display of $DISPLAY."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise SystemExit("real_window: no X display")

    def code(self, name):
        return self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))

    def press(self, code):
        """Presses the key; the time just before the press leaves, in ns."""
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        stamp = time.monotonic_ns()
        self.x11.XFlush(self.display)
        return stamp

    def release(self, code):
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XSync(self.display, 0)


def cpu_seconds(pid):
    """CPU time of all the process's threads, to the nanosecond (schedstat)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except OSError:
            pass  # a thread that ended meanwhile
    return total / 1e9


def start_emulator(exe):
    emulator = subprocess.Popen([exe, "--family", "dune", "--listen", "127.0.0.1:0"],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    address = None
    while address is None:
        line = emulator.stderr.readline().decode(errors="replace")
        if not line:
            raise SystemExit("real_window: the emulator did not start")
        match = re.search(r"listening on (127\.0\.0\.1:\d+)", line)
        address = match.group(1) if match else None
    lines = queue.Queue()

    def read():
        for line in emulator.stdout:
            lines.put((time.monotonic_ns(), line))

    threading.Thread(target=read, daemon=True).start()
    return emulator, address, lines


def window_of(pid=None, name=None):
    """The first visible window of a process (or by name), once mapped."""
    query = ["--pid", str(pid)] if pid is not None else ["--name", name]
    for _ in range(200):
        found = subprocess.run(["xdotool", "search", "--onlyvisible"] + query,
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[-1]
        time.sleep(0.05)
    raise SystemExit(f"real_window: no window for {query}")


def activate(window):
    subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True)
    time.sleep(0.5)


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, int(round(p / 100.0 * len(ordered) + 0.5)) - 1))]


class Target:
    def __init__(self, name, process, window):
        self.name = name
        self.process = process
        self.window = window
        self.latencies = []
        self.cpu_per_press = []


def run_block(target, keyboard, key, lines, presses, gap_ms):
    activate(target.window)
    # Idle rate first, over as long as the presses take.
    time.sleep(0.3)
    block_s = presses * (gap_ms + 20) / 1000.0
    idle_start = cpu_seconds(target.process.pid)
    time.sleep(block_s)
    idle_rate = (cpu_seconds(target.process.pid) - idle_start) / block_s
    while not lines.empty():
        lines.get_nowait()
    started = time.monotonic()
    cpu_start = cpu_seconds(target.process.pid)
    lost = 0
    for _ in range(presses):
        # Past the burst of the press before, at no fixed phase of the poll.
        time.sleep((gap_ms + random.uniform(0, 20)) / 1000.0)
        stamp = keyboard.press(key)
        arrived = None
        deadline = time.monotonic() + 2.0
        while arrived is None and time.monotonic() < deadline:
            try:
                at, line = lines.get(timeout=0.05)
            except queue.Empty:
                continue
            if PLAY in line and at >= stamp:
                arrived = at
        keyboard.release(key)
        if arrived is None:
            lost += 1
        else:
            target.latencies.append((arrived - stamp) / 1e6)
    elapsed = time.monotonic() - started
    used = cpu_seconds(target.process.pid) - cpu_start - idle_rate * elapsed
    target.cpu_per_press.append(1000.0 * used / presses)
    if lost:
        print(f"  {target.name}: {lost} presses reached no request line", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qarn", required=True)
    parser.add_argument("--emulator", required=True)
    parser.add_argument("--tk", default=os.path.join(os.path.dirname(__file__), "..", "peers", "tk_remote.py"))
    parser.add_argument("--presses", type=int, default=200)
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--gap-ms", type=int, default=250)
    args = parser.parse_args()

    emulator, address, lines = start_emulator(args.emulator)
    folder = tempfile.mkdtemp(prefix="qarn-keypress-")
    exe = os.path.join(folder, "qarn")
    shutil.copy(args.qarn, exe)
    entry = f"Dune HD Pro [{address}]"
    with open(os.path.join(folder, "qarn.ini"), "w") as ini:
        ini.write(f"[Players]\nPlayers={entry}|\nActive_Player={entry}\n")
    environment = dict(os.environ, QARN_TEST_LOCAL_IP="127.0.0.1", QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=folder)
    qarn = subprocess.Popen([exe], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    tk = subprocess.Popen([sys.executable, args.tk, address])
    targets = []
    try:
        targets = [Target("qarn", qarn, window_of(pid=qarn.pid)), Target("Tk remote", tk, window_of(name="Tk remote"))]
        time.sleep(2.0)  # start-up and the first polls
        keyboard = Keyboard()
        key = keyboard.code("p")
        for target in targets:  # warm-up
            run_block(target, keyboard, key, lines, 10, args.gap_ms)
            target.latencies.clear()
            target.cpu_per_press.clear()
        for _ in range(args.rounds):
            for target in targets:
                run_block(target, keyboard, key, lines, args.presses, args.gap_ms)
    finally:
        for process in (qarn, tk, emulator):
            process.terminate()
        for process in (qarn, tk, emulator):
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(folder, ignore_errors=True)

    load = open("/proc/loadavg").read().split()[:3]
    print(f"Key press -> request line, real windows on {os.environ.get('DISPLAY')}, "
          f"{args.rounds} x {args.presses} presses each, load {' '.join(load)}")
    figures = {}
    for target in targets:
        values = target.latencies
        cpu = statistics.mean(target.cpu_per_press)
        figures[target.name] = (statistics.median(values), percentile(values, 99), cpu)
        print(f"  {target.name:10s} median {statistics.median(values):6.3f} ms  p90 {percentile(values, 90):6.3f} ms"
              f"  p99 {percentile(values, 99):6.3f} ms  mean {statistics.mean(values):6.3f} ms"
              f"  CPU per press {cpu:6.3f} ms  ({len(values)} presses)")
    ours, theirs = figures["qarn"], figures["Tk remote"]
    print(f"  ratio qarn / Tk: median {ours[0] / theirs[0]:.2f}x, p99 {ours[1] / theirs[1]:.2f}x, "
          f"CPU per press {ours[2] / theirs[2]:.2f}x")


if __name__ == "__main__":
    main()
