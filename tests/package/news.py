#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""NEWS and the Debian changelog say the same: each released version of NEWS
is an entry of debian/changelog with its date and, word for word, its
items; the newest is the project's version, and the metainfo's release, which
says what it brought (a description).

Usage: news.py [SOURCE_DIR]   (default: the repository holding this file)
"""
import email.utils
import os
import re
import sys


def words(text):
    return " ".join(text.split())


def news_versions(text):
    """{version: (date or None, [item, ...])}, in the file's order."""
    versions = {}
    current = None
    for line in text.splitlines():
        heading = re.fullmatch(r"(\d+\.\d+\.\d+) \((unreleased|\d{4}-\d\d-\d\d)\)", line)
        if heading:
            current = heading.group(1)
            date = heading.group(2)
            versions[current] = (None if date == "unreleased" else date, [])
        elif current and line.startswith("- "):
            versions[current][1].append(line[2:])
        elif current and line.startswith("  ") and versions[current][1]:
            versions[current][1][-1] += " " + line
    return {v: (date, [words(i) for i in items]) for v, (date, items) in versions.items()}


def changelog_entries(text):
    """[(version, date, [item, ...])], newest first."""
    entries = []
    for block in re.split(r"\n(?=tallyfold \()", text.strip()):
        version = re.match(r"tallyfold \(([^)]+)\)", block).group(1)
        trailer = re.search(r"^ -- .*>  (.+)$", block, re.M).group(1)
        date = email.utils.parsedate_to_datetime(trailer).strftime("%Y-%m-%d")
        items = [words(i) for i in re.findall(r"^  \* (.*(?:\n    .*)*)", block, re.M)]
        entries.append((version, date, items))
    return entries


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..")

    def read(name):
        with open(os.path.join(source, name), encoding="utf-8") as f:
            return f.read()

    news = news_versions(read("NEWS"))
    entries = changelog_entries(read("debian/changelog"))
    project = re.search(r"project\(Tallyfold VERSION (\S+)", read("CMakeLists.txt")).group(1)
    metainfo = read("packaging/org.example.tallyfold.metainfo.xml")
    problems = []
    for version, date, items in entries:
        if version not in news:
            problems.append(f"debian/changelog has {version}, NEWS has not")
        elif news[version][0] != date:
            problems.append(f"{version}: NEWS says {news[version][0]}, the changelog {date}")
        elif news[version][1] != items:
            problems.append(f"{version}: the changelog's items are not NEWS's")
    released = [v for v, (date, _) in news.items() if date]
    for version in released:
        if version not in [e[0] for e in entries]:
            problems.append(f"NEWS has {version} released, debian/changelog has no entry")
    if not entries or entries[0][0] != project:
        problems.append(f"the changelog's newest entry is not the project's version {project}")
    else:
        release = re.search(rf'<release version="{re.escape(project)}" date="{entries[0][1]}"'
                            r'(?:\s*/>|>(.*?)</release>)', metainfo, re.S)
        if not release:
            problems.append(f"the metainfo has no release {project} of {entries[0][1]}")
        elif not re.search(r"<description>\s*<(p|ul)>", release.group(1) or ""):
            problems.append(f"the metainfo's release {project} has no description")
    if released and released[0] != project:
        problems.append(f"NEWS's newest release {released[0]} is not the project's {project}")
    for problem in problems:
        print(f"FAIL: {problem}", file=sys.stderr)
    print(f"{0 if problems else 1} passed, {1 if problems else 0} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
