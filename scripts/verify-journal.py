#!/usr/bin/env python3
"""Checks a deln-setup journal's hash chain with nothing but Python's standard library.

Usage: verify-journal.py JOURNAL.sqlite
Prints "ok: N entries" and exits 0, or names the first entry that does not hold and exits 1.
"""
import hashlib
import os
import pathlib
import sqlite3
import sys

GENESIS = "0" * 64
FIELDS = ("kind", "time", "user", "host", "port", "meter_number", "serial_number", "version")


def escape(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("=", "\\=")


def field(name, value):
    if value is None:
        return name + "\n"
    return name + "=" + escape(str(value)) + "\n"


def entry_hash(row):
    text = field("prev_hash", row["prev_hash"]) + field("seq", row["seq"])
    for name in FIELDS:
        text += field(name, row[name])
    text += "content\n" + row["content"]
    return hashlib.sha256(text.encode("utf-8")).hexdigest()


def connect(path):
    # Read-only, and without a write-ahead log to read, immutable: the check never changes the
    # file nor leaves files beside it.
    uri = pathlib.Path(path).resolve().as_uri()
    if os.path.exists(path + "-wal"):
        return sqlite3.connect(uri + "?mode=ro", uri=True)
    return sqlite3.connect(uri + "?immutable=1", uri=True)


def verify(path):
    db = connect(path)
    db.row_factory = sqlite3.Row
    rows = db.execute("SELECT rowid, * FROM entries ORDER BY seq, rowid").fetchall()
    earlier = set()
    prev_seq, prev_hash = 0, GENESIS
    for row in rows:
        seq = row["seq"]
        if entry_hash(row) != row["hash"]:
            return "entry %s changed" % seq
        if seq <= prev_seq:
            return "entry %s inserted" % seq
        if seq > prev_seq + 1:
            return "entry %s deleted" % (prev_seq + 1)
        if row["prev_hash"] != prev_hash:
            if row["prev_hash"] in earlier or row["prev_hash"] == GENESIS:
                return "entry %s inserted" % seq
            return "entry %s changed" % (prev_seq if prev_seq else seq)
        earlier.add(row["hash"])
        prev_seq, prev_hash = seq, row["hash"]
    return None


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    problem = verify(sys.argv[1])
    if problem:
        print(problem)
        sys.exit(1)
    count = connect(sys.argv[1]).execute("SELECT count(*) FROM entries").fetchone()[0]
    print("ok: %d entries" % count)
