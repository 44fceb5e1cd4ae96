#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times tallyfold-cli (and the window's start-up) against the system's tools.

Usage: bench/bench.py [--cli PATH] [--gui PATH] [--runs N] [--work DIR] [--only WORD]

Each case runs ours and the reference alternately, pinned to two cores
(taskset -c 0,1), and prints the median with min and max of each and the
ratio of the medians, beside the goal ("context" for the rows that only
put another in perspective):

- cross-volume moves onto a tmpfs where every fsync-family call costs 20 ms
  (strace delays them, for both tools), against mv followed by sync -f:
  10,000 x 4 KiB and 2,000 x 200 KiB;
- a copy and a move onto an exFAT image (exfat-fuse on a loop device),
  200 x 2 MiB, against cp --preserve=timestamps and mv, each with sync -f
  (which exfat-fuse ignores), and the move also against mv with a whole
  sync, which makes the reference durable too;
- copies on one ext4 filesystem, 10,000 x 4 KiB and 2,000 x 200 KiB, against
  cp --preserve=timestamps; a 1 GiB copy and moves to a tmpfs;
- a copy of 10,000 x 4 KiB cut short after its first half, finished by a
  rerun (every arrived file compared in full), against a fresh run of the
  whole book; the same at 100,000 files, against ten times the 10,000-file
  rerun, which is 1.0 for a rerun that grows linearly;
- the window program to its first frame on Xvfb (the first drawing on its
  window that the X server reports through DAMAGE: first-frame.c), against a
  bare Qt Widgets window built here, and one with a line of text;
- the peak memory of a 10,000-file copy, each program's own (GNU time), beside
  cp's and /bin/true's;
- the fsync-family calls of the 10,000-file cross-volume move and of mv +
  sync -f (strace -c).

Needs root (tmpfs, loop device, FUSE), strace, xvfb-run, GNU time, exfat-fuse,
a C compiler with libxcb-damage's headers and a C++ compiler with Qt's
development files. --only runs the cases whose name holds WORD.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PIN = ["taskset", "-c", "0,1"]
SYNC_DELAY = ["strace", "-f", "-o", "/dev/null", "--seccomp-bpf",
              "-e", "trace=fsync,fdatasync,syncfs",
              "-e", "inject=fsync,fdatasync,syncfs:delay_exit=20000"]


def make_dataset(folder, count, size):
    os.makedirs(folder)
    chunk = os.urandom(min(size, 1 << 20))
    for i in range(1, count + 1):
        with open(os.path.join(folder, f"{i:05d}.mp3"), "wb") as f:
            left = size
            while left > 0:
                f.write(chunk[: min(left, len(chunk))])
                left -= len(chunk)


def cut_short_at_half(data, book, digits):
    """What a copy of data into book (names of digits digits) leaves when it
    is killed after its first half arrived: the plan file, and those files
    under their names."""
    names = sorted(os.listdir(data))
    os.makedirs(book)
    lines = ["tallyfold plan 1", "source " + os.path.abspath(data) + "/"]
    for k, name in enumerate(names, 1):
        info = os.stat(os.path.join(data, name))
        target = f"{k:0{digits}d}.gkf"
        lines.append(f"{target}\t{info.st_size}\t{info.st_mtime_ns}\t{name}")
        if k <= len(names) // 2:
            shutil.copyfile(os.path.join(data, name), os.path.join(book, target))
    with open(os.path.join(book, ".tallyfold-plan"), "w") as f:
        f.write("\n".join(lines) + "\n")


def sync_calls(argv):
    """The fsync-family calls argv makes, its children's too (strace -c)."""
    with tempfile.NamedTemporaryFile("r") as report:
        run(["strace", "-f", "-c", "-o", report.name, "-e", "trace=fsync,fdatasync,syncfs"]
            + argv)
        return sum(int(line.split()[3]) for line in report.read().splitlines()
                   if line.split()[-1:] and line.split()[-1] in ("fsync", "fdatasync", "syncfs"))


def run(argv, **kwargs):
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, **kwargs)


def timed(argv):
    start = time.perf_counter()
    run(argv)
    return time.perf_counter() - start


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)


def peak_mib(argv):
    """The peak RSS of argv's own process, in MiB. GNU time forks it from a
    small process: a child forked from Python would count Python's pages too."""
    with tempfile.NamedTemporaryFile("r") as report:
        run(["/usr/bin/time", "-f", "%M", "-o", report.name] + argv)
        return int(report.read().split()[-1]) / 1024


class Bench:
    def __init__(self, args):
        here = os.path.dirname(os.path.abspath(__file__))
        release = os.path.join(here, "..", "build", "release", "bin")
        self.cli = os.path.abspath(args.cli or os.path.join(release, "tallyfold-cli"))
        self.gui = os.path.abspath(args.gui or os.path.join(release, "tallyfold"))
        self.runs = args.runs
        self.only = args.only
        self.work = tempfile.mkdtemp(prefix="tallyfold-bench-", dir=args.work)
        self.rows = []
        self.notes = []
        self.cleanups = []

    def mount_tmpfs(self, name, size):
        path = os.path.join(self.work, name)
        os.makedirs(path)
        run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", path])
        self.cleanups.append(["umount", "-l", path])
        return path

    def mount_exfat(self, size_mib):
        image = os.path.join(self.work, "card.exfat")
        run(["truncate", "-s", f"{size_mib}M", image])
        run(["mkfs.exfat", image])
        device = subprocess.run(["losetup", "-f", "--show", image], check=True,
                                capture_output=True, text=True).stdout.strip()
        self.cleanups.append(["losetup", "-d", device])
        card = os.path.join(self.work, "card")
        os.makedirs(card)
        # exfat-fuse stays up only in the foreground.
        server = subprocess.Popen(["mount.exfat-fuse", "-d", device, card],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(200):
            with open("/proc/mounts") as mounts:
                if f" {card} " in mounts.read():
                    break
            time.sleep(0.05)
        self.cleanups.insert(0, ["fusermount", "-u", card])
        self.server = server
        return card

    def ours(self, dest, source, move, prefix=(), digits=5):
        argv = list(prefix) + PIN + [self.cli, "--result", dest + "/", "--name", "Bench",
                                     "--digits", str(digits), source]
        if move:
            argv.insert(len(prefix) + len(PIN) + 1, "--move")
        return timed(argv)

    def theirs(self, dest, source, move, sync, prefix=()):
        book = os.path.join(dest, "Bench")
        os.makedirs(book)
        paths = [os.path.join(source, n) for n in sorted(os.listdir(source))]
        tool = ["mv"] if move else ["cp", "--preserve=timestamps"]
        # sync: None, "-f" (the target's filesystem) or "" (every filesystem,
        # which also writes out a FUSE server's device).
        script = 'exec "$@"' if sync is None else f'"$@" && sync {sync} "$0"'
        argv = list(prefix) + PIN + ["sh", "-c", script, book] + tool + paths + [book]
        return timed(argv)

    def case(self, name, goal, data, dest_root, move=False, sync=None, prefix=()):
        """Alternates ours and theirs on data (a folder), each into a fresh folder of
        dest_root; a move works on a fresh copy of data."""
        if self.only and self.only not in name:
            return
        ours, theirs = [], []
        for _ in range(self.runs):
            for tool in ("ours", "theirs"):
                dest = os.path.join(dest_root, "out")
                fresh(dest)
                source = data
                if move:
                    source = os.path.join(self.work, "movesrc")
                    shutil.rmtree(source, ignore_errors=True)
                    run(["cp", "-a", data, source])
                run(["sync"])
                if tool == "ours":
                    ours.append(self.ours(dest, source, move, prefix))
                else:
                    theirs.append(self.theirs(dest, source, move, sync, prefix))
                shutil.rmtree(dest, ignore_errors=True)
        self.rows.append((name, ours, theirs, goal))
        print(f"done: {name}", file=sys.stderr, flush=True)

    def resume(self, name, goal, data, scale=1, reference=None):
        """Ours finishing a copy of data cut short at half, against a fresh run
        of the whole book by ours (or, given, reference seconds times scale)."""
        if self.only and self.only not in name:
            return []
        dest = os.path.join(self.work, "out")
        digits = len(str(len(os.listdir(data))))
        resumed, whole = [], []
        for _ in range(self.runs):
            fresh(dest)
            cut_short_at_half(data, os.path.join(dest, "Bench"), digits)
            run(["sync"])
            resumed.append(self.ours(dest, data, False, digits=digits))
            if reference is None:
                fresh(dest)
                run(["sync"])
                whole.append(self.ours(dest, data, False, digits=digits))
        shutil.rmtree(dest, ignore_errors=True)
        self.rows.append((name, resumed, whole or [t * scale for t in reference], goal))
        print(f"done: {name}", file=sys.stderr, flush=True)
        return resumed

    def move_sync_calls(self, data, dest_root):
        dest = os.path.join(dest_root, "out")
        counts = []
        for tool in ("ours", "theirs"):
            fresh(dest)
            source = os.path.join(self.work, "movesrc")
            shutil.rmtree(source, ignore_errors=True)
            run(["cp", "-a", data, source])
            if tool == "ours":
                argv = [self.cli, "--result", dest + "/", "--name", "Bench", "--digits", "5",
                        "--move", source]
            else:
                book = os.path.join(dest, "Bench")
                os.makedirs(book)
                paths = [os.path.join(source, n) for n in sorted(os.listdir(source))]
                argv = ["sh", "-c", '"$@" && sync -f "$0"', book, "mv"] + paths + [book]
            counts.append(sync_calls(argv))
        shutil.rmtree(dest, ignore_errors=True)
        self.notes.append(f"fsync-family calls, cross-volume move of 10,000 x 4 KiB: "
                          f"tallyfold-cli {counts[0]}, mv + sync -f {counts[1]}")

    def gui_start(self):
        if self.only and self.only not in "GUI start":
            return
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Widgets"], check=True,
                               capture_output=True, text=True).stdout.split()

        # A bare window, and one with a line of text: a window with no text
        # never sets up its fonts (fontconfig) before its first frame.
        def build_bare(name, title, body):
            source = os.path.join(self.work, name + ".cpp")
            with open(source, "w") as f:
                f.write('#include <QApplication>\n#include <QLabel>\n'
                        'int main(int argc, char** argv) { QApplication app(argc, argv);'
                        f' {body} w.setWindowTitle("{title}"); w.resize(510, 295);'
                        ' w.show(); return app.exec(); }\n')
            program = os.path.join(self.work, name)
            run(["g++", "-O2", "-fPIC", "-o", program, source] + flags)
            return program

        bare = build_bare("bare", "Bare - 1.3.0", "QWidget w;")
        labelled = build_bare("labelled", "Labelled - 1.3.0", 'QLabel w("Книга");')
        # A copy out of the build tree, which would keep its settings beside it.
        app = os.path.join(self.work, "app")
        os.makedirs(app)
        gui = os.path.join(app, "tallyfold")
        shutil.copy2(self.gui, gui)
        config = os.path.join(self.work, "config")
        os.makedirs(os.path.join(config, "Tallyfold"))
        with open(os.path.join(config, "Tallyfold", "Tallyfold.ini"), "w") as f:
            f.write(f"[General]\r\nbook={self.work}/\r\nrezult={self.work}/\r\n")
        # The time from exec to the first drawing on the window, in microseconds.
        first_frame = os.path.join(self.work, "first-frame")
        xcb = subprocess.run(["pkg-config", "--cflags", "--libs", "xcb", "xcb-damage"],
                             check=True, capture_output=True, text=True).stdout.split()
        run(["cc", "-O2", "-o", first_frame,
             os.path.join(os.path.dirname(os.path.abspath(__file__)), "first-frame.c")] + xcb)
        env = dict(os.environ, XDG_CONFIG_HOME=config, CANBERRA_DRIVER="null")
        env.pop("QT_QPA_PLATFORM", None)
        inner = os.path.join(self.work, "gui-runs.sh")
        with open(inner, "w") as f:
            # A run that finds no frame stops the lot: the columns must not shift.
            f.write("set -e\nfor _ in $(seq %d); do\n" % self.runs)
            f.write(f'  taskset -c 0,1 {first_frame} "Tallyfold - 1.3.0" {gui}\n')
            f.write(f'  taskset -c 0,1 {first_frame} "Bare - 1.3.0" {bare}\n')
            f.write(f'  taskset -c 0,1 {first_frame} "Labelled - 1.3.0" {labelled}\n')
            f.write("done\n")
        out = subprocess.run(["xvfb-run", "-a", "bash", inner], check=True, env=env,
                             capture_output=True, text=True, timeout=300).stdout.split()
        values = [int(v) / 1e6 for v in out]
        self.rows.append(("GUI start to first frame on Xvfb (vs a bare Qt window)",
                          values[0::3], values[1::3], 1.4))
        self.rows.append(("GUI start to first frame on Xvfb (vs a Qt window with one label)",
                          values[0::3], values[2::3], None))

    def peak_memory(self, data):
        dest = os.path.join(self.work, "out")
        fresh(dest)
        ours = peak_mib([self.cli, "--result", dest, "--name", "Bench", "--digits", "5", data])
        fresh(dest)
        book = os.path.join(dest, "Bench")
        os.makedirs(book)
        paths = [os.path.join(data, n) for n in sorted(os.listdir(data))]
        theirs = peak_mib(["cp", "--preserve=timestamps"] + paths + [book])
        self.notes.append(f"peak RSS, 10,000-file copy: tallyfold-cli {ours:.1f} MiB, "
                          f"cp --preserve=timestamps {theirs:.1f} MiB "
                          f"(/bin/true {peak_mib(['/bin/true']):.1f} MiB)")
        shutil.rmtree(dest, ignore_errors=True)

    def report(self):
        print(f"median (min-max) of {self.runs} alternating runs, seconds, pinned to cores 0-1")
        print("| case | tallyfold | reference | ratio | goal |")
        print("|---|---|---|---|---|")
        for name, ours, theirs, goal in self.rows:
            def cell(values):
                return f"{statistics.median(values):.3f} ({min(values):.3f}-{max(values):.3f})"
            ratio = statistics.median(ours) / statistics.median(theirs)
            bound = "context" if goal is None else f"<= {goal}"
            print(f"| {name} | {cell(ours)} | {cell(theirs)} | {ratio:.2f} | {bound} |")
        for note in self.notes:
            print(note)

    def close(self):
        for argv in self.cleanups:
            subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.work, ignore_errors=True)


def main():
    # The docstring without its usage line, which argparse writes itself.
    summary, _, details = __doc__.split("\n\n", 2)
    parser = argparse.ArgumentParser(description=summary + "\n\n" + details,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", help="tallyfold-cli to time (default: the release build's)")
    parser.add_argument("--gui", help="tallyfold to time (default: the release build's)")
    parser.add_argument("--runs", type=int, default=5, help="runs of each tool per case")
    parser.add_argument("--work", help="the folder to work in (default: the temporary folder)")
    parser.add_argument("--only", metavar="WORD", help="only the cases whose name holds WORD")
    bench = Bench(parser.parse_args())
    try:
        tmpfs = bench.mount_tmpfs("tmpfs", "3g")
        small = os.path.join(bench.work, "small")
        make_dataset(small, 10000, 4 << 10)
        medium = os.path.join(bench.work, "medium")
        make_dataset(medium, 2000, 200 << 10)

        bench.case("cross-volume move, fsync 20 ms, 10000 x 4 KiB (vs mv + sync -f)", 1.1,
                   small, tmpfs, move=True, sync="-f", prefix=SYNC_DELAY)
        if not bench.only or "calls" in bench.only:
            bench.move_sync_calls(small, tmpfs)
        bench.case("cross-volume move, fsync 20 ms, 2000 x 200 KiB (vs mv + sync -f)", 1.3,
                   medium, tmpfs, move=True, sync="-f", prefix=SYNC_DELAY)
        bench.case("copy 10000 x 4 KiB, ext4 (vs cp --preserve=timestamps)", 1.05, small,
                   bench.work)
        bench.case("copy 2000 x 200 KiB, ext4 (vs cp --preserve=timestamps)", 1.05, medium,
                   bench.work)
        if not bench.only or "memory" in bench.only:
            bench.peak_memory(small)
        tenth = bench.resume("resume a copy cut short at half, 10000 x 4 KiB (vs a fresh run)",
                             1.3, small)
        linear = "resume a copy cut short at half, 100000 x 4 KiB (vs 10 x the 10000)"
        if tenth and (not bench.only or bench.only in linear):
            large = os.path.join(bench.work, "large")
            make_dataset(large, 100000, 4 << 10)
            bench.resume(linear, 1.2, large, scale=10, reference=tenth)
            shutil.rmtree(large)
        shutil.rmtree(small)
        shutil.rmtree(medium)

        if not bench.only or "1 GiB" in bench.only or "tmpfs" in bench.only:
            big = os.path.join(bench.work, "big")
            make_dataset(big, 1, 1 << 30)
            bench.case("copy 1 x 1 GiB, ext4 (vs cp --preserve=timestamps)", 1.05, big,
                       bench.work)
            bench.case("move 1 x 1 GiB to tmpfs (vs mv + sync -f)", 1.3, big, tmpfs, move=True,
                       sync="-f")
            shutil.rmtree(big)

        if not bench.only or "exFAT" in bench.only:
            card = bench.mount_exfat(1200)
            cards = os.path.join(bench.work, "cards")
            make_dataset(cards, 200, 2 << 20)
            bench.case("copy onto exFAT, 200 x 2 MiB (vs cp --preserve=timestamps + sync -f)",
                       1.0, cards, card, sync="-f")
            bench.case("move onto exFAT, 200 x 2 MiB (vs mv + sync -f)", 1.15, cards, card,
                       move=True, sync="-f")
            # sync -f does nothing on exfat-fuse; a whole sync makes the
            # reference's move durable too.
            bench.case("move onto exFAT, 200 x 2 MiB (vs mv + sync)", None, cards, card,
                       move=True, sync="")

        bench.gui_start()
        bench.report()
    finally:
        bench.close()


if __name__ == "__main__":
    sys.exit(main())
