#!/usr/bin/env python3
"""Start-up and memory at home: korvel against a bare Qt Widgets window, under Xvfb.

Each round starts korvel (a warm workspace with its sample data, prepared by one start before the
rounds) and the bare window program (benchmarks/bare_qt_window.cpp), one after the other, the
order swapped every round so that both meet the same machine. For each start it takes the time
from launching the process to its first painted window (both print "first frame <microseconds
since the epoch>" when KORVEL_RUNNER_TRACE is set), waits until korvel's splash has given way to
home, then reads resident memory (RSS) and proportional memory (PSS) from /proc/<pid>/smaps_rollup
and whether the web view's libraries are mapped. It ends with one summary line of medians, ranges
and ratios (targets: start-up <= 1.5x the bare window, RSS at home <= 2x).

Usage: benchmarks/startup_benchmark.py [--build build/test] [--rounds 9] [--settle 4.0]
Needs Xvfb (Debian package xvfb) and the test preset's build (korvel and bare_qt_window).
"""

import argparse
import json
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

# The report's engines, which a start must leave for the first report: the preview's web view and
# the render's JavaScript engine.
WEB_VIEW_LIBRARIES = ("libQt6WebEngineCore", "libLLVM", "libQt6Quick.so", "libjavascriptcoregtk")


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 15
    while not number.endswith(b"\n"):
        if select.select([read_end], [], [], 0.5)[0]:
            chunk = os.read(read_end, 16)
            if chunk:
                number += chunk
                continue
        if xvfb.poll() is not None or time.monotonic() > deadline:
            xvfb.kill()
            sys.exit("startup_benchmark: Xvfb did not start")
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def wait_for_first_frame(process, timeout=60.0):
    """The epoch microseconds of the "first frame" line, or None when the process ended or timed out."""
    buffer = b""
    deadline = time.monotonic() + timeout
    fd = process.stdout.fileno()
    while time.monotonic() < deadline:
        if select.select([fd], [], [], 0.05)[0]:
            chunk = os.read(fd, 65536)
            if not chunk:
                return None
            buffer += chunk
            for line in buffer.decode(errors="replace").splitlines():
                if "first frame " in line:
                    return int(line.rsplit(" ", 1)[1])
        elif process.poll() is not None:
            return None
    return None


def memory_of(pid):
    """RSS and PSS in MB, and the web view libraries mapped into the process."""
    rss = pss = 0.0
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            if line.startswith("Rss:"):
                rss = int(line.split()[1]) / 1024
            elif line.startswith("Pss:"):
                pss = int(line.split()[1]) / 1024
    with open(f"/proc/{pid}/maps") as maps:
        mapped = maps.read()
    return rss, pss, sorted({name for name in WEB_VIEW_LIBRARIES if name in mapped})


def drain(process):
    """Reads what the process printed so its pipe never fills."""
    fd = process.stdout.fileno()
    while select.select([fd], [], [], 0)[0]:
        if not os.read(fd, 65536):
            break


def run_once(program, env, settle):
    launched_us = time.time_ns() // 1000
    process = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        frame_us = wait_for_first_frame(process)
        if frame_us is None:
            raise RuntimeError(f"{program} showed no window (exit {process.poll()})")
        end = time.monotonic() + settle
        while time.monotonic() < end:
            drain(process)
            time.sleep(0.05)
        rss, pss, mapped = memory_of(process.pid)
        return (frame_us - launched_us) / 1000.0, rss, pss, mapped
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def describe(values, unit):
    return f"median {statistics.median(values):.{0 if unit == 'ms' else 1}f} {unit} " \
           f"(range {min(values):.{0 if unit == 'ms' else 1}f}-{max(values):.{0 if unit == 'ms' else 1}f})"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "test"),
                        help="the build folder holding bin/korvel and bin/bare_qt_window (default: build/test)")
    parser.add_argument("--rounds", type=int, default=9, help="paired rounds (default 9)")
    parser.add_argument("--settle", type=float, default=4.0,
                        help="seconds after the first frame before memory is read: the 2 s splash, then home (default 4)")
    args = parser.parse_args()

    korvel = os.path.abspath(os.path.join(args.build, "bin", "korvel"))
    bare = os.path.abspath(os.path.join(args.build, "bin", "bare_qt_window"))
    for program in (korvel, bare):
        if not os.access(program, os.X_OK):
            sys.exit(f"startup_benchmark: {program} is missing; build the test preset first")
    if not shutil.which("Xvfb"):
        sys.exit("startup_benchmark: Xvfb is missing (apt-get install xvfb)")

    xvfb, display = start_xvfb()
    home = tempfile.mkdtemp(prefix="korvel-startup-")
    try:
        runtime = os.path.join(home, "runtime")
        for folder in (".local/share", ".config", ".cache", "runtime"):
            os.makedirs(os.path.join(home, folder), exist_ok=True)
        os.chmod(runtime, 0o700)
        env = {key: value for key, value in os.environ.items()
               if key not in ("DBUS_SESSION_BUS_ADDRESS", "WEBVIEW2_USER_DATA_FOLDER", "WAYLAND_DISPLAY")}
        env.update({"HOME": home, "XDG_DATA_HOME": os.path.join(home, ".local/share"),
                    "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                    "XDG_RUNTIME_DIR": runtime, "DISPLAY": display, "QT_QPA_PLATFORM": "xcb",
                    "KORVEL_RUNNER_TRACE": "1", "TZ": env.get("TZ", "Asia/Tehran")})

        # The first start makes the workspace, inserts the sample data and extracts the report
        # templates; the introduction is then marked as seen, so that the splash leads home, and
        # one more start of each program warms the page cache.
        run_once(korvel, env, args.settle)
        preferences = os.path.join(home, ".config", "Quenloft", "korvel", "korvel_preferences.json")
        with open(preferences) as stored:
            values = json.load(stored)
        values["hasSeenIntro"] = True
        with open(preferences, "w") as stored:
            json.dump(values, stored, indent=2)
        for program in (korvel, bare):
            run_once(program, env, args.settle)

        results = {"korvel": [], "bare": []}
        for index in range(args.rounds):
            order = (("korvel", korvel), ("bare", bare)) if index % 2 == 0 else (("bare", bare), ("korvel", korvel))
            for name, program in order:
                start_ms, rss, pss, mapped = run_once(program, env, args.settle)
                results[name].append((start_ms, rss, pss, mapped))
                print(f"round {index + 1} {name}: first frame {start_ms:.0f} ms, RSS {rss:.1f} MB, PSS {pss:.1f} MB"
                      + (f", mapped: {' '.join(mapped)}" if mapped else ""), flush=True)

        def column(name, i):
            return [row[i] for row in results[name]]

        k_start, b_start = column("korvel", 0), column("bare", 0)
        k_rss, b_rss = column("korvel", 1), column("bare", 1)
        k_pss, b_pss = column("korvel", 2), column("bare", 2)
        web = sorted({lib for row in results["korvel"] for lib in row[3]})
        print(f"startup: korvel first frame {describe(k_start, 'ms')} vs bare window {describe(b_start, 'ms')}, "
              f"ratio {statistics.median(k_start) / statistics.median(b_start):.2f}x (target <= 1.5x); "
              f"at home RSS {describe(k_rss, 'MB')} vs {describe(b_rss, 'MB')}, "
              f"ratio {statistics.median(k_rss) / statistics.median(b_rss):.2f}x (target <= 2x); "
              f"PSS {describe(k_pss, 'MB')} vs {describe(b_pss, 'MB')}, "
              f"ratio {statistics.median(k_pss) / statistics.median(b_pss):.2f}x; "
              f"report engine libraries mapped at home: {' '.join(web) if web else 'none'}; "
              f"{args.rounds} rounds in turn, load {os.getloadavg()[0]:.2f}")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
