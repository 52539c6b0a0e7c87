"""Load, exactly once: the shell's own page fires 10,000 invokes at once (fast commands, commands
answered from the worker pool, failing ones) over the ipc scheme and then over the message
channel, twice each; every promise settles once with the right value, and the shell's memory
after the second round is where it was after the first."""

import re
import time
from pathlib import Path

import pytest

from conftest import LOAD_SHELL, children

# A round fails once it has made no progress (no invoke settled, no next phase begun) for this
# long; a slow build on a busy machine only makes a round take longer, never stall this long.
STALL_SECONDS = 60


def _resident_kib(pid):
    status = Path(f"/proc/{pid}/status").read_text()
    return int(re.search(r"^VmRSS:\s+(\d+)", status, re.M).group(1))


def _state(stat_path):
    """A process's or thread's state letter and the CPU seconds it has used, from its stat."""
    try:
        stat = Path(stat_path).read_text()
    except OSError:
        return "gone"
    fields = stat[stat.rindex(")") + 2:].split()
    cpu = (int(fields[11]) + int(fields[12])) / 100
    return f"{fields[0]}, {cpu:.1f} s of CPU"


def _processes(shell):
    """Which of the shell's processes and worker threads are alive, and what they are doing."""
    if shell.proc.poll() is not None:
        return f"the shell ended with {shell.proc.returncode}"
    lines = [f"shell {shell.pid}: {_state(f'/proc/{shell.pid}/stat')}"]
    for pid, name in children(shell.pid):
        lines.append(f"{name} {pid}: {_state(f'/proc/{pid}/stat')}")
    workers = []
    for task in Path(f"/proc/{shell.pid}/task").iterdir():
        try:
            if (task / "comm").read_text().strip() == "vantorel-worker":
                workers.append(f"{task.name} ({_state(task / 'stat')})")
        except OSError:
            continue
    lines.append(f"worker threads: {', '.join(workers) or 'none'}")
    return "\n".join(lines)


def _wait_for_round(panel, shell, name):
    """The round's report, waited for as long as the page keeps settling invokes. A round that
    stalls, or a shell that ends, fails with what the page still waited for and the state of the
    shell's processes."""
    seen, since = None, time.monotonic()
    while True:
        try:
            return panel.wait_for_report(name, timeout=2)
        except TimeoutError:
            pass
        progress = panel.reports.get("progress")
        if progress is not None and progress.get("round") != name:
            progress = None
        now = (progress["phase"], progress["settled"]) if progress else None
        if now != seen:
            seen, since = now, time.monotonic()
        stalled = time.monotonic() - since > STALL_SECONDS
        if stalled or shell.proc.poll() is not None:
            what = (f"the page's last progress: {progress}" if progress
                    else "the page reported no progress for this round")
            pytest.fail(f"{name} did not end: no progress for {STALL_SECONDS} s; {what}\n"
                        f"{_processes(shell)}\nthe shell's output ends with:\n"
                        f"{shell.output[-3000:]}")


def test_ten_thousand_concurrent_invokes_settle_once_each_over_both_transports(launch, panel):
    # The developer build's allocator keeps freed memory in quarantine; without it the resident
    # size follows what the shell really holds.
    shell = launch(LOAD_SHELL, ASAN_OPTIONS="detect_leaks=0:quarantine_size_mb=0")
    shell.window()
    resident = {}
    for round_number in (1, 2):
        for transport in ("scheme", "channel"):
            name = f"load-{transport}-{round_number}"
            report = _wait_for_round(panel, shell, name)
            assert "error" not in report, report
            assert report["settledOnce"] and report["wrong"] == [], report
            assert report["count"] == 10000
            assert report["schemeReachable"] == (transport == "scheme")
            resident[name] = _resident_kib(shell.pid)
    assert shell.proc.poll() is None
    # Anything kept per request would show as growth from the first round to the second.
    first, second = resident["load-channel-1"], resident["load-channel-2"]
    assert second <= first * 1.1, resident
