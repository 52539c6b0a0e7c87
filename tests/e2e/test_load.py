"""Load, exactly once: the shell's own page fires 10,000 invokes at once (fast commands, commands
answered from the worker pool, failing ones) over the ipc scheme and then over the message
channel, twice each; every promise settles once with the right value, and the shell's memory
after the second round is where it was after the first."""

import re
from pathlib import Path

from conftest import LOAD_SHELL


def _resident_kib(pid):
    status = Path(f"/proc/{pid}/status").read_text()
    return int(re.search(r"^VmRSS:\s+(\d+)", status, re.M).group(1))


def test_ten_thousand_concurrent_invokes_settle_once_each_over_both_transports(launch, panel):
    # The developer build's allocator keeps freed memory in quarantine; without it the resident
    # size follows what the shell really holds.
    shell = launch(LOAD_SHELL, ASAN_OPTIONS="detect_leaks=0:quarantine_size_mb=0")
    shell.window()
    resident = {}
    for round_number in (1, 2):
        for transport in ("scheme", "channel"):
            name = f"load-{transport}-{round_number}"
            report = panel.wait_for_report(name, timeout=300)
            assert "error" not in report, report
            assert report["settledOnce"] and report["wrong"] == [], report
            assert report["count"] == 10000
            assert report["schemeReachable"] == (transport == "scheme")
            resident[name] = _resident_kib(shell.pid)
    assert shell.proc.poll() is None
    # Anything kept per request would show as growth from the first round to the second.
    first, second = resident["load-channel-1"], resident["load-channel-2"]
    assert second <= first * 1.1, resident
