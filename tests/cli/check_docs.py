#!/usr/bin/python3
"""The format names and output extensions that pfsconv accepts, as --help,
the manual page and the README list them: the three lists agree, and
pfsconv takes every name with -t and every extension in -o.

usage: check_docs.py PFSCONV SOURCE_DIR SAMPLE"""
import re
import subprocess
import sys
import tempfile


def fail(message):
    print("check_docs: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    pfsconv, source, sample = sys.argv[1:4]
    help_text = subprocess.run([pfsconv, "--help"], capture_output=True, text=True, check=True).stdout
    to = re.search(r"-t, --to FORMAT(.*?)\n  -w", help_text, re.S).group(1)
    help_names = set(re.findall(r"\b(text|txt|markdown|md|html|htm|json|jsonl|odt|fodt|pdf|docx)\b", to))

    with open(f"{source}/docs/pfsconv.1", encoding="utf-8") as f:
        man = f.read()
    paragraph = re.search(r"\\fB\\-t\\fR, \\fB\\-\\-to\\fR \\fIFORMAT\\fR\n(.*?)\n\.TP", man, re.S).group(1)
    man_names = set(re.findall(r"\\fB([a-z]+)\\fR", paragraph.split("Without it")[0]))
    man_extensions = set(re.findall(r"(?:\\&)?\.([a-z]+)[,)]", re.search(r"any\nof these names \((.*?)\)", paragraph,
                                                                          re.S).group(0)))

    with open(f"{source}/README.md", encoding="utf-8") as f:
        readme = f.read()
    sentence = re.search(r"output's extension \((.*?)\)", readme, re.S).group(1)
    readme_extensions = set(re.findall(r"`\.([a-z]+)`", sentence))

    if not (help_names == man_names == man_extensions == readme_extensions):
        fail(f"the lists differ: --help {sorted(help_names)}, manual page names {sorted(man_names)}, "
             f"manual page extensions {sorted(man_extensions)}, README extensions {sorted(readme_extensions)}")
    with tempfile.TemporaryDirectory() as tmp:
        for name in sorted(help_names):
            for args in (["-t", name, sample, "-o", f"{tmp}/by-name"], [sample, "-o", f"{tmp}/out.{name}"],
                         ["-t", name.upper(), sample, "-o", f"{tmp}/upper"]):
                run = subprocess.run([pfsconv, *args], capture_output=True, text=True)
                if run.returncode != 0:
                    fail(f"pfsconv {' '.join(args)} failed: {run.stderr}")
        run = subprocess.run([pfsconv, sample, "-o", f"{tmp}/out.doc"], capture_output=True, text=True)
        if run.returncode != 2:
            fail(f"an extension that names no format was taken: {run.stderr}")
    print(f"check_docs: {len(help_names)} names agree: {' '.join(sorted(help_names))}")


if __name__ == "__main__":
    main()
