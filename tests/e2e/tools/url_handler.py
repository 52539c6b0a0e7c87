"""A stand-in default application for URLs, registered through the test's own XDG directories.

    url_handler.py LOG ARG...

Appends {"argv": [ARG...]} to LOG as one JSON line, waits until the file "release" next to LOG
exists, then appends {"exited": [ARG...]}. So a test can tell whether the shell waited for it."""

import json
import sys
import time
from pathlib import Path

log = Path(sys.argv[1])
args = sys.argv[2:]
with log.open("a") as out:
    out.write(json.dumps({"argv": args}) + "\n")
release = log.parent / "release"
while not release.exists():
    time.sleep(0.05)
with log.open("a") as out:
    out.write(json.dumps({"exited": args}) + "\n")
