"""Times commands next to their peers and prints one table.

Each row is run as: our command, then the peer's command, each alone, timed
by the wall clock, with its own peak resident memory (from wait4). A command
may send its standard output to a file. Used by run_xml_bench.sh and
run_batch_bench.sh.
"""
import os
import subprocess
import time


def run_one(command, stdout_path=None):
    out = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=out, stderr=subprocess.PIPE)
    # wait4 gives this child's own peak memory; communicate would reap it.
    stderr_chunks = []
    while True:
        chunk = child.stderr.read(65536)
        if not chunk:
            break
        stderr_chunks.append(chunk)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if stdout_path:
        out.close()
    return seconds, usage.ru_maxrss / 1024, child.returncode, b"".join(stderr_chunks)


def table(rows):
    """rows: (label, ours, peer label, peer) with commands as lists, or
    (command, stdout path) pairs."""
    lines = ["| run | ours | peer | speed (peer time / ours) | peak RSS ours/peer |",
             "|---|---|---|---|---|"]
    for label, ours, peer_label, peer in rows:
        results = []
        for command in (ours, peer):
            path = None
            if isinstance(command, tuple):
                command, path = command
            seconds, rss, code, _ = run_one(command, path)
            # Invalid files give a failing exit status on purpose.
            note = "" if code == 0 else f" (exit {code})"
            results.append((seconds, rss, note))
        (s1, m1, n1), (s2, m2, n2) = results
        lines.append(f"| {label} | {s1:.2f} s, {m1:.0f} MB{n1} | {peer_label}: {s2:.2f} s, "
                     f"{m2:.0f} MB{n2} | {s2 / s1:.2f}x | {m1 / max(m2, 1):.2f} |")
    print("\n".join(lines))
