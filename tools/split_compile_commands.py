#!/usr/bin/env python3
"""Writes a compile database with one entry for each source file, from a build's own.

The builds compile each library's files together in batches (CMake's unity build), so the
build's compile_commands.json names the batch files only. Tools that look at one source file at a
time (clang-tidy) need its own entry: this gives every file of a batch the batch's command, with
the file in the batch's place. Entries that are not batches are copied as they are.

    split_compile_commands.py BUILD_DIR OUT_DIR   # writes OUT_DIR/compile_commands.json
"""

import json
import re
import sys
from pathlib import Path

# How CMake writes each file of a batch into the batch's source.
INCLUDE = re.compile(r'^#include "([^"]+)"$', re.MULTILINE)


def split(entry):
    source = Path(entry["directory"], entry["file"])
    if "/Unity/unity_" not in str(source):
        return [entry]
    members = INCLUDE.findall(source.read_text())
    entries = []
    for member in members:
        one = dict(entry)
        one["file"] = member
        if "command" in one:
            one["command"] = one["command"].replace(entry["file"], member)
        else:
            one["arguments"] = [member if a == entry["file"] else a for a in one["arguments"]]
        # The object file stays the batch's: nothing is written by a tool that reads this.
        entries.append(one)
    return entries


def main(build_dir, out_dir):
    database = json.loads(Path(build_dir, "compile_commands.json").read_text())
    entries = [one for entry in database for one in split(entry)]
    out = Path(out_dir)
    out.mkdir(parents=True, exist_ok=True)
    (out / "compile_commands.json").write_text(json.dumps(entries, indent=1) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
