#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Lists a folder of an exFAT image in on-disk entry order, the order a
simple player plays it in (a mounted exFAT may list it otherwise).

Usage: exfat_ls.py IMAGE /Folder/Sub
"""
import struct
import sys


class Volume:
    def __init__(self, path):
        self.file = open(path, "rb")
        boot = self.read(0, 512)
        if boot[3:11] != b"EXFAT   ":
            sys.exit("not an exFAT image")
        (self.fat_offset,) = struct.unpack_from("<I", boot, 80)
        (self.heap_offset,) = struct.unpack_from("<I", boot, 88)
        (self.root_cluster,) = struct.unpack_from("<I", boot, 96)
        self.sector = 1 << boot[108]
        self.cluster = self.sector << boot[109]

    def read(self, offset, size):
        self.file.seek(offset)
        return self.file.read(size)

    def next_cluster(self, cluster):
        (value,) = struct.unpack("<I", self.read(self.fat_offset * self.sector + cluster * 4, 4))
        return value

    def data(self, cluster, length, contiguous):
        out = bytearray()
        while cluster >= 2 and cluster < 0xFFFFFFF7 and (length is None or len(out) < length):
            start = self.heap_offset * self.sector + (cluster - 2) * self.cluster
            out += self.read(start, self.cluster)
            cluster = cluster + 1 if contiguous else self.next_cluster(cluster)
        return bytes(out if length is None else out[:length])

    def entries(self, directory):
        """(name, first cluster, length, contiguous) of each entry, in order."""
        index = 0
        while index + 32 <= len(directory):
            kind = directory[index]
            if kind == 0x00:
                break
            if kind != 0x85:
                index += 32
                continue
            secondaries = directory[index + 1]
            stream = directory[index + 32 : index + 64]
            name_length = stream[3]
            contiguous = bool(stream[1] & 0x02)
            (first,) = struct.unpack_from("<I", stream, 20)
            (length,) = struct.unpack_from("<Q", stream, 24)
            name = b""
            for k in range(2, secondaries + 1):
                name += directory[index + 32 * k + 2 : index + 32 * k + 32]
            yield name.decode("utf-16-le")[:name_length], first, length, contiguous
            index += 32 * (secondaries + 1)


def main():
    volume = Volume(sys.argv[1])
    directory = volume.data(volume.root_cluster, None, False)
    for part in [p for p in sys.argv[2].split("/") if p]:
        for name, first, length, contiguous in volume.entries(directory):
            if name == part:
                directory = volume.data(first, length, contiguous)
                break
        else:
            sys.exit("no folder " + part)
    for name, *_ in volume.entries(directory):
        print(name)


main()
