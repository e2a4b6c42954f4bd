#!/usr/bin/env python3
"""tools/deps.sh asks for what is missing and keeps what a user has: run
with PFS_APT_DRY_RUN=1 (it installs nothing) against a dpkg database of
the test's own (DPKG_ADMINDIR) holding a few packages, it names exactly the
packages that database lacks, and of LibreOffice's Writer, which comes with
a window (libreoffice-writer) or without (libreoffice-writer-nogui) and
whose two packages conflict, it asks for the one without only when neither
is installed."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from testscript import parser  # noqa: E402

WINDOW, NO_WINDOW = "libreoffice-writer", "libreoffice-writer-nogui"

# set, packages installed, packages that must be asked for, packages that must not
CASES = (
    ("test", [], [NO_WINDOW, "cmake", "chromium"], [WINDOW]),
    ("test", [WINDOW], ["cmake"], [WINDOW, NO_WINDOW]),
    ("test", [NO_WINDOW, "cmake"], ["chromium"], [WINDOW, NO_WINDOW, "cmake"]),
    ("build", [], ["cmake", "libxml2-dev"], [WINDOW, NO_WINDOW, "chromium"]),
)


def database(folder, packages):
    """A dpkg database in folder in which exactly packages are installed."""
    os.makedirs(os.path.join(folder, "info"))
    os.makedirs(os.path.join(folder, "updates"))
    with open(os.path.join(folder, "status"), "w", encoding="utf-8") as f:
        for p in packages:
            f.write(f"Package: {p}\nStatus: install ok installed\nArchitecture: all\nVersion: 1\n"
                    f"Maintainer: nobody <nobody@example.org>\nDescription: {p}\n\n")


def asked_for(tools, package_set, folder):
    env = dict(os.environ, PFS_APT_DRY_RUN="1", DPKG_ADMINDIR=folder)
    r = subprocess.run(["bash", os.path.join(tools, "deps.sh"), package_set], env=env,
                       capture_output=True, text=True)
    if r.returncode != 0:
        return None, f"exit {r.returncode}: {r.stdout!r} {r.stderr!r}"
    line = r.stdout.strip()
    if line == "Nothing to install":
        return set(), line
    prefix = "Would install: "
    return (set(line[len(prefix):].split()) if line.startswith(prefix) else None), line


def main():
    args = parser("--tools").parse_args()
    failures = []
    with tempfile.TemporaryDirectory(prefix="pfs-deps-") as work:
        for n, (package_set, installed, wanted, unwanted) in enumerate(CASES):
            folder = os.path.join(work, str(n))
            database(folder, installed)
            asked, said = asked_for(args.tools, package_set, folder)
            what = f"deps.sh {package_set} with {installed or 'nothing'} installed"
            if asked is None:
                failures.append(f"{what}: {said}")
                continue
            for p in wanted:
                if p not in asked:
                    failures.append(f"{what} does not ask for {p}: {said}")
            for p in unwanted:
                if p in asked:
                    failures.append(f"{what} asks for {p}: {said}")
    for f in failures:
        print("FAIL", f)
    print(f"{len(CASES)} package databases: {'failed' if failures else 'passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
