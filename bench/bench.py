#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times tallyfold-cli against cp and mv on the same data, alternating runs.

Usage: bench/bench.py [--cli PATH] [--runs N] [--work DIR]

Data sets: one 1 GiB file, 2,000 files of 200 KiB, 10,000 files of 4 KiB.
Cases: copy on one filesystem, move on one filesystem, move to a tmpfs
(there mv is followed by `sync -f` on the target, since our move is durable
and mv's is not). Prints medians in seconds, the ratios, and the peak memory
of tallyfold-cli on the 10,000-file book. Needs root for the tmpfs.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

DATASETS = [
    ("1 x 1 GiB", 1, 1 << 30),
    ("2000 x 200 KiB", 2000, 200 << 10),
    ("10000 x 4 KiB", 10000, 4 << 10),
]


def make_dataset(folder, count, size):
    os.makedirs(folder)
    chunk = os.urandom(min(size, 1 << 20))
    for i in range(1, count + 1):
        with open(os.path.join(folder, f"{i:05d}.mp3"), "wb") as f:
            left = size
            while left > 0:
                f.write(chunk[: min(left, len(chunk))])
                left -= len(chunk)


def timed(argv):
    start = time.perf_counter()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)


def copy_tree(source, target):
    subprocess.run(["cp", "-a", source, target], check=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default=os.path.join(here, "..", "build", "release", "bin",
                                                       "tallyfold-cli"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work", default=None)
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)

    work = tempfile.mkdtemp(prefix="tallyfold-bench-", dir=args.work)
    tmpfs = os.path.join(work, "tmpfs")
    os.makedirs(tmpfs)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=3g", "tmpfs", tmpfs], check=True)
    try:
        rows = []
        for label, count, size in DATASETS:
            data = os.path.join(work, "data")
            make_dataset(data, count, size)
            results = {}
            for case in ("copy", "move", "move to tmpfs"):
                ours, theirs = [], []
                for _ in range(args.runs):
                    for tool in ("ours", "theirs"):
                        dest_root = tmpfs if case == "move to tmpfs" else work
                        dest = os.path.join(dest_root, "out")
                        fresh(dest)
                        src = data
                        if case.startswith("move"):
                            src = os.path.join(work, "movesrc")
                            shutil.rmtree(src, ignore_errors=True)
                            copy_tree(data, src)
                        subprocess.run(["sync"], check=True)
                        if tool == "ours":
                            argv = [cli, "--result", dest, "--name", "Bench", "--digits", "5", src]
                            if case.startswith("move"):
                                argv.insert(1, "--move")
                            ours.append(timed(argv))
                        else:
                            os.makedirs(os.path.join(dest, "Bench"))
                            names = sorted(os.listdir(src))
                            paths = [os.path.join(src, n) for n in names]
                            tool_argv = (["cp"] if case == "copy" else ["mv"]) + paths + [
                                os.path.join(dest, "Bench")]
                            start = time.perf_counter()
                            subprocess.run(tool_argv, check=True)
                            if case == "move to tmpfs":
                                subprocess.run(["sync", "-f", os.path.join(dest, "Bench")],
                                               check=True)
                            theirs.append(time.perf_counter() - start)
                        shutil.rmtree(dest, ignore_errors=True)
                results[case] = (statistics.median(ours), statistics.median(theirs))
            rows.append((label, results))

            if count == 10000:
                dest = os.path.join(work, "out")
                fresh(dest)
                child = subprocess.Popen([cli, "--result", dest, "--name", "Bench", "--digits",
                                          "5", data], stdout=subprocess.DEVNULL)
                _, status, usage = os.wait4(child.pid, 0)
                child.returncode = os.waitstatus_to_exitcode(status)
                peak_note = (f"peak RSS of tallyfold-cli, 10,000-file copy: "
                             f"{usage.ru_maxrss / 1024:.1f} MiB")
                shutil.rmtree(dest, ignore_errors=True)
            shutil.rmtree(data, ignore_errors=True)

        goals = {"copy": 1.05, "move": 1.2, "move to tmpfs": 1.3}
        print(f"medians of {args.runs} alternating runs, seconds")
        print("| data | case | tallyfold-cli | cp / mv | ratio | goal |")
        print("|---|---|---|---|---|---|")
        for label, results in rows:
            for case, (ours, theirs) in results.items():
                ref = "mv + sync -f" if case == "move to tmpfs" else ("cp" if case == "copy" else "mv")
                print(f"| {label} | {case} (vs {ref}) | {ours:.3f} | {theirs:.3f} | "
                      f"{ours / theirs:.2f} | {goals[case]} |")
        print(peak_note)
    finally:
        subprocess.run(["umount", "-l", tmpfs])
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
