#!/usr/bin/python3
"""tools/setup.sh while another package manager holds the lock: it waits and says why, goes on
once the lock is free, gives up with a reason after its timeout, and does not wait on any other
failure. apt-get, dpkg-query and sudo are stand-ins on PATH; nothing is installed."""

import os
import pathlib
import subprocess
import tempfile
import textwrap
import unittest

SETUP = pathlib.Path(__file__).resolve().parents[2] / "tools" / "setup.sh"
LOCK_LINE = ("E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 "
             "(unattended-upgr)")


def write_tool(folder, name, body):
    path = folder / name
    path.write_text("#!/bin/bash\n" + textwrap.dedent(body))
    path.chmod(0o755)


class SetupLockTest(unittest.TestCase):
    def run_setup(self, refused, failure_line, timeout):
        """Runs setup.sh with an apt-get that fails with `failure_line` on the calls numbered in
        `refused` (from 1) and succeeds on the others. Returns the result and the list of
        apt-get calls."""
        with tempfile.TemporaryDirectory() as scratch:
            scratch = pathlib.Path(scratch)
            tools = scratch / "bin"
            tools.mkdir()
            calls = scratch / "calls"
            calls.touch()
            # Every package reads as missing, so setup.sh calls apt-get.
            write_tool(tools, "dpkg-query", "exit 1\n")
            write_tool(tools, "sudo", 'exec "$@"\n')
            write_tool(tools, "apt-get", f"""\
                echo "$*" >> {calls}
                case " {' '.join(map(str, refused))} " in *" $(wc -l < {calls}) "*)
                  echo '{failure_line}' >&2
                  exit 100;;
                esac
                echo "apt-get $1 done"
                """)
            env = dict(os.environ, PATH=f"{tools}:/usr/bin:/bin",
                       VANTOREL_SETUP_LOCK_TIMEOUT=str(timeout), VANTOREL_SETUP_LOCK_POLL="0")
            result = subprocess.run(["bash", str(SETUP)], env=env, capture_output=True,
                                    text=True, check=False)
            return result, calls.read_text().splitlines()

    def test_waits_while_the_lock_is_held_then_goes_on(self):
        result, calls = self.run_setup(refused=range(1, 4), failure_line=LOCK_LINE, timeout=600)
        self.assertEqual(result.returncode, 0, result.stderr)
        # Three refused updates, the update that went through, then the install.
        self.assertEqual([c.split()[0] for c in calls], ["update"] * 4 + ["install"])
        self.assertIn("--no-install-recommends", calls[-1])
        # Why it waits is said once, with the holder apt-get named, not once per attempt.
        self.assertEqual(result.stderr.count("waiting for it, for up to 600 s"), 1)
        self.assertEqual(result.stderr.count("held by process 4242"), 1)
        self.assertIn("the lock is free; going on", result.stderr)
        self.assertIn("apt-get install done", result.stdout)

    def test_the_dpkg_lock_held_during_the_install_is_waited_for_too(self):
        # The update goes through; another program takes the lock before the install.
        line = ("E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), "
                "is another process using it?")
        result, calls = self.run_setup(refused=[2, 3], failure_line=line, timeout=600)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([c.split()[0] for c in calls], ["update"] + ["install"] * 3)
        self.assertEqual(result.stderr.count("waiting for it"), 1)

    def test_gives_up_with_a_reason_after_the_timeout(self):
        result, calls = self.run_setup(refused=range(1, 1000), failure_line=LOCK_LINE, timeout=0)
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(calls, ["update -qq"])
        self.assertIn("gave up after waiting 0 s for the package manager's lock", result.stderr)
        self.assertIn("held by process 4242", result.stderr)

    def test_other_failures_stop_at_once(self):
        result, calls = self.run_setup(
            refused=range(1, 1000), failure_line="E: Unable to locate package openbox", timeout=600)
        self.assertEqual(result.returncode, 100)
        self.assertEqual(calls, ["update -qq"])
        self.assertIn("Unable to locate package openbox", result.stderr)
        self.assertIn("apt-get update failed (exit status 100)", result.stderr)
        self.assertNotIn("waiting", result.stderr)


if __name__ == "__main__":
    unittest.main()
