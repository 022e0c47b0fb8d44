"""Reads a data log of the unit as a CSV consumer would.

    /usr/bin/python3 data_log_csv.py FILE

The five header lines are skipped after the names are read from line 2;
then with Python's csv module and with pandas: every row of 163 fields,
162 numeric value columns, time stamps strictly increasing. Prints
"rows N columns 162 first_ms A last_ms B" and exits 0, or says what is
wrong and exits 1.
"""
import csv
import re
import sys

import pandas as pd

STAMP = re.compile(r"2000-01-(\d\d)::(\d\d):(\d\d):(\d\d)\.(\d{3})$")


def stamp_ms(text):
    m = STAMP.match(text)
    if not m:
        raise ValueError("not a time stamp: %r" % text)
    d, h, mi, s, ms = (int(g) for g in m.groups())
    return (((d - 1) * 24 + h) * 60 + mi) * 60000 + s * 1000 + ms


def fail(why):
    print(why)
    sys.exit(1)


def main(path):
    with open(path, newline="") as f:
        lines = list(csv.reader(f))
    if len(lines) < 6:
        fail("no rows")
    names = lines[1]
    if len(names) != 163 or names[0] != "":
        fail("line 2 has %d fields" % len(names))
    stamps = []
    for n, row in enumerate(lines[5:], start=6):
        if len(row) != 163:
            fail("line %d has %d fields" % (n, len(row)))
        [float(v) for v in row[1:]]
        stamps.append(stamp_ms(row[0]))
    if any(b <= a for a, b in zip(stamps, stamps[1:])):
        fail("csv: time stamps do not increase")

    columns = ["DateTime"] + names[1:]
    df = pd.read_csv(path, skiprows=5, header=None, names=columns)
    values = df.iloc[:, 1:]
    numeric = [c for c in values.columns if pd.api.types.is_numeric_dtype(values[c])]
    if len(numeric) != 162:
        fail("pandas: %d numeric columns" % len(numeric))
    ms = df["DateTime"].map(stamp_ms)
    if not (ms.is_monotonic_increasing and ms.is_unique):
        fail("pandas: time stamps do not increase")
    if len(df) != len(stamps):
        fail("pandas read %d rows, csv %d" % (len(df), len(stamps)))
    print("rows %d columns %d first_ms %d last_ms %d" % (len(df), len(numeric), ms.iloc[0], ms.iloc[-1]))


if __name__ == "__main__":
    main(sys.argv[1])
