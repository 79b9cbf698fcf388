"""Resident memory of a process tree with each physical page counted once, so that it does not
move with what else runs (PSS shares a page out among every process that maps it). As root the
frames come from /proc/<pid>/pagemap, and /proc/kpagecount tells which of them only the tree
maps; without root it is estimated from smaps, each file's shared pages counted once.
"""

import array
import os
import re

PAGE = os.sysconf("SC_PAGE_SIZE")
PRESENT = 1 << 63
FRAME = (1 << 55) - 1
MAPPING = re.compile(r"^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \S+\s*(.*)$")


def mappings(pid):
    """[(start, end, name, {field: kB})] of the process's mappings, from smaps."""
    found = []
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            head = MAPPING.match(line)
            if head:
                found.append((int(head.group(1), 16), int(head.group(2), 16), head.group(3), {}))
            elif found and line.endswith(" kB\n"):
                field, value = line.split(":", 1)
                found[-1][3][field] = int(value.split()[0])
    return found


def frames(pid):
    """{frame: mappings of it in the process}; empty when frames are hidden (not root)."""
    counts = {}
    with open(f"/proc/{pid}/pagemap", "rb") as pagemap:
        for start, end, _, fields in mappings(pid):
            if not fields.get("Rss"):
                continue
            pagemap.seek(start // PAGE * 8)
            entries = array.array("Q", pagemap.read((end - start) // PAGE * 8))
            for entry in entries:
                if entry & PRESENT and entry & FRAME:
                    frame = entry & FRAME
                    counts[frame] = counts.get(frame, 0) + 1
    return counts


def global_mappings(frames_of_tree):
    """{frame: how many mappings the whole machine has of it}, from /proc/kpagecount."""
    counts = {}
    with open("/proc/kpagecount", "rb") as kpagecount:
        for frame in sorted(frames_of_tree):
            kpagecount.seek(frame * 8)
            counts[frame] = int.from_bytes(kpagecount.read(8), "little")
    return counts


def estimated_kib(pids):
    """Private pages of every process, plus each named mapping's shared pages once (the most
    that any process of the tree has resident)."""
    private = 0
    shared = {}
    for pid in pids:
        try:
            found = mappings(pid)
        except OSError:
            continue
        for _, _, name, fields in found:
            private += fields.get("Private_Clean", 0) + fields.get("Private_Dirty", 0)
            both = fields.get("Shared_Clean", 0) + fields.get("Shared_Dirty", 0)
            key = name or f"anonymous {pid}"
            shared[key] = max(shared.get(key, 0), both)
    return private + sum(shared.values())


def distinct_resident(pids):
    """(KiB resident, each page once; KiB of it that only the tree maps or None; "pagemap" or
    "smaps"). Processes that end meanwhile are left out."""
    tree = {}
    for pid in pids:
        try:
            for frame, count in frames(pid).items():
                tree[frame] = tree.get(frame, 0) + count
        except OSError:
            continue
    if not tree:
        return estimated_kib(pids), None, "smaps"
    everywhere = global_mappings(tree)
    own = sum(1 for frame, count in tree.items() if everywhere[frame] <= count)
    return len(tree) * PAGE // 1024, own * PAGE // 1024, "pagemap"
