#!/usr/bin/env python3
"""Runs commands side by side and prints the ratios between them.

Each round runs every command once in turn (the order turned by one each
round, so that none always runs first), a run being the command repeated
--repeat times back to back; a command's figure is the sum over one run of
its wall time or of the CPU time it and its children used (user and
system, from wait4).  After --rounds rounds each command's minimum and
median are printed, and each ratio asked for as A/B: min(A)/min(B) and
median(A)/median(B), each divided by DIVISOR when given as A/B@DIVISOR
(an efficiency: the time of -j 1 over that of -j N, divided by N).  A command named NAME may have a set-up command
(--setup NAME=COMMAND), run before each of its runs and not counted, e.g.
to empty an output folder.

  interleave.py --rounds 7 --repeat 20 --metric cpu \\
      --run 'empty=build/bin/pfs_empty' --run 'text=pfsconv -q -t text a.pfs -o /dev/null' \\
      --ratio 'text/empty:a small document to text, CPU time:1.5'

A ratio's optional third field is its goal (at most, or with a leading
'>=' at least), printed with met or MISSED.  Commands are split as a shell
would split words (shlex) but run without a shell; one that fails stops
the whole measurement, with its output shown.
"""
import argparse
import os
import shlex
import statistics
import subprocess
import sys
import time


def parse_named(text, what):
    name, sep, command = text.partition("=")
    if not sep or not name or not command:
        sys.exit(f"interleave.py: {what} '{text}' is not NAME=COMMAND")
    return name, shlex.split(command)


def split_env(argv):
    """A command given as env VAR=VALUE... COMMAND runs COMMAND itself with
    those variables, so that env's own start is not counted."""
    env = dict(os.environ)
    if argv and argv[0] == "env":
        argv = argv[1:]
        while argv and "=" in argv[0]:
            name, _, value = argv[0].partition("=")
            env[name] = value
            argv = argv[1:]
    return argv, env


def run_once(argv, metric):
    """Runs argv once; answers its wall or CPU seconds."""
    argv, env = split_env(argv)
    start = time.perf_counter()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if proc.returncode != 0:
        sys.exit(f"interleave.py: '{shlex.join(argv)}' failed (status {proc.returncode}): {err.strip()[:500]}")
    return wall if metric == "wall" else usage.ru_utime + usage.ru_stime


def measure(args, runs, setups):
    figures = {name: [] for name in runs}
    names = list(runs)
    for round_ in range(args.rounds):
        order = names[round_ % len(names):] + names[:round_ % len(names)]
        for name in order:
            total = 0.0
            for _ in range(args.repeat):
                if name in setups:
                    subprocess.run(setups[name], check=True, stdout=subprocess.DEVNULL)
                total += run_once(runs[name], args.metric)
            figures[name].append(total / args.repeat)
    return figures


def verdict(value, goal):
    if goal is None:
        return ""
    if goal.startswith(">="):
        return "  (goal >= %s: %s)" % (goal[2:], "met" if value >= float(goal[2:]) else "MISSED")
    return "  (goal <= %s: %s)" % (goal, "met" if value <= float(goal) else "MISSED")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--metric", choices=["wall", "cpu"], default="wall")
    parser.add_argument("--run", action="append", default=[], help="NAME=COMMAND")
    parser.add_argument("--setup", action="append", default=[], help="NAME=COMMAND run before each run of NAME")
    parser.add_argument("--ratio", action="append", default=[], help="A/B[@DIVISOR][:LABEL[:GOAL]]")
    args = parser.parse_args()
    if args.rounds < 1 or args.repeat < 1:
        sys.exit("interleave.py: --rounds and --repeat take a number of at least 1")
    runs = dict(parse_named(r, "--run") for r in args.run)
    setups = dict(parse_named(s, "--setup") for s in args.setup)
    ratios = []
    for text in args.ratio:
        pair, _, rest = text.partition(":")
        label, _, goal = rest.partition(":")
        pair_names, _, divisor = pair.partition("@")
        a, sep, b = pair_names.partition("/")
        if not sep or a not in runs or b not in runs:
            sys.exit(f"interleave.py: --ratio '{text}' does not name two commands given with --run as A/B")
        ratios.append((a, b, float(divisor or 1), label or pair, goal or None))

    figures = measure(args, runs, setups)
    unit = "CPU" if args.metric == "cpu" else "wall"
    print(f"  {args.rounds} rounds, each command {args.repeat} time(s) a round, {unit} time:")
    for name, values in figures.items():
        print("    %-22s min %9.3f ms  median %9.3f ms" % (name, 1000 * min(values), 1000 * statistics.median(values)))
    for a, b, divisor, label, goal in ratios:
        lo = min(figures[a]) / min(figures[b]) / divisor
        mid = statistics.median(figures[a]) / statistics.median(figures[b]) / divisor
        print("  %-44s min %6.2f  median %6.2f%s" % (label, lo, mid, verdict(mid, goal)))


if __name__ == "__main__":
    main()
