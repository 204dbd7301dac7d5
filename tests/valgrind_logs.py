"""Checks the logs that valgrind left for the end-to-end cases run under it
(one file per process, named by its process id) and fails when any of them
reports something: a memory error, a leak, or a file descriptor the program
left open at exit.

valgrind itself hands its log file to the program as descriptor 3, and
--track-fds lists it as inherited; that entry, and nothing else, is not a
finding.
"""

import os
import re
import sys

NOISE = [
    re.compile(r"FILE DESCRIPTORS: 4 open \(3 std\) at exit\.$"),
    re.compile(r"Open file descriptor 3: .*\.log$"),
    re.compile(r"<inherited from parent>$"),
    re.compile(r"$"),
]


def findings(text):
    lines = []
    for line in text.splitlines():
        body = re.sub(r"^==\d+==\s*", "", line)
        if not any(pattern.match(body) for pattern in NOISE):
            lines.append(line)
    return lines


def main():
    folder = sys.argv[1]
    names = sorted(name for name in os.listdir(folder) if name.endswith(".log"))
    failed = 0
    for name in names:
        with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as handle:
            text = handle.read()
        if findings(text):
            failed += 1
            print("=== %s\n%s" % (name, text))
    print("%d runs under valgrind, %d with findings" % (len(names), failed))
    if not names:
        print("no logs: did the cases run under valgrind?")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
