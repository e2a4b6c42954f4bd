#!/usr/bin/python3
"""What pfsconv accepts, as --help, the manual page, the README and the
pfsconv guide page list it:

- the format names and output extensions: the lists agree, and pfsconv
  takes every name with -t and every extension in -o;
- the options: --help, the manual page and the README's option list name
  the same options, each with the same short form.

usage: check_docs.py PFSCONV SOURCE_DIR SAMPLE"""
import re
import subprocess
import sys
import tempfile

FORMAT_WORDS = r"\b(text|txt|markdown|md|html|htm|json|jsonl|odt|fodt|pdf|docx|epub)\b"
# An option as "-o, --output" or "--no-headers": its short form (or None)
# and its long form.
OPTION = re.compile(r"(?:(-[A-Za-z]), )?(--[a-z][a-z-]*)")


def fail(message):
    print("check_docs: " + message, file=sys.stderr)
    sys.exit(1)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def extensions_in_sentence(text, where):
    """The extensions of the sentence "the output's extension (...)"."""
    found = re.search(r"output's extension \((.*?)\)", text, re.S)
    if not found:
        fail(f"{where} has no sentence listing the output's extensions "
             f"(\"the output's extension (`.txt`/`.text`, ...)\"); put it back")
    return set(re.findall(r"`\.([a-z]+)`", found.group(1)))


def help_options(help_text):
    """The options of --help: the lines that start with one, before the exit statuses."""
    listing = help_text.split("\nExit status:")[0]
    return {(m.group(1), m.group(2))
            for m in re.finditer(r"^  (?:(-[A-Za-z]), |    )(--[a-z][a-z-]*)", listing, re.M)}


def man_options(man):
    """The options the manual page gives an entry (.TP) of their own."""
    options = set()
    for tag in re.findall(r"^\.TP\n(.*)$", man.split("\n.SH DIAGNOSTICS")[0], re.M):
        plain = re.sub(r"\\f[BRI]", "", tag.replace("\\-", "-"))
        plain = re.sub(r"^\.B ", "", plain)
        m = OPTION.match(plain)
        if m:
            options.add((m.group(1), m.group(2)))
    return options


def readme_options(readme):
    """The rows of the README's option list: | `-o`, `--output FILE` | ... |"""
    table = re.search(r"^\| Option \|.*?\n\|---.*?\n((?:\|.*\n)+)", readme, re.M)
    if not table:
        fail("README.md has no option list (a table headed \"| Option |\"); put it back")
    options = set()
    for row in table.group(1).splitlines():
        first = row.split("|")[1]
        m = OPTION.search(first.replace("`", ""))
        if not m:
            fail(f"README.md's option list has a row that names no option: {row}")
        options.add((m.group(1), m.group(2)))
    return options


def describe(options):
    return ", ".join(f"{short}/{long}" if short else long for short, long in sorted(options, key=lambda o: o[1]))


def check_options(help_text, man, readme):
    lists = {"--help": help_options(help_text), "the manual page docs/pfsconv.1": man_options(man),
             "README.md's option list": readme_options(readme)}
    union = set().union(*lists.values())
    problems = [f"{where} lacks {describe(union - options)}" for where, options in lists.items() if union - options]
    if problems:
        fail("the option lists differ: " + "; ".join(problems) +
             " (an option is a line of --help, an entry .TP of the manual page and a row of the README's"
             " option list, with the same short form; add the missing one)")
    return lists["--help"]


def check_formats(pfsconv, help_text, man, readme, guide, sample):
    to = re.search(r"-t, --to FORMAT(.*?)\n  -w", help_text, re.S).group(1)
    help_names = set(re.findall(FORMAT_WORDS, to))

    paragraph = re.search(r"\\fB\\-t\\fR, \\fB\\-\\-to\\fR \\fIFORMAT\\fR\n(.*?)\n\.TP", man, re.S).group(1)
    man_names = set(re.findall(r"\\fB([a-z]+)\\fR", paragraph.split("Without it")[0]))
    man_extensions = set(re.findall(r"(?:\\&)?\.([a-z]+)[,)]", re.search(r"any\nof these names \((.*?)\)", paragraph,
                                                                          re.S).group(0)))
    readme_extensions = extensions_in_sentence(readme, "README.md")
    guide_extensions = extensions_in_sentence(guide, "docs/guide/pfsconv.md")

    if not (help_names == man_names == man_extensions == readme_extensions == guide_extensions):
        fail(f"the lists differ: --help {sorted(help_names)}, manual page names {sorted(man_names)}, "
             f"manual page extensions {sorted(man_extensions)}, README extensions {sorted(readme_extensions)}, "
             f"docs/guide/pfsconv.md extensions {sorted(guide_extensions)}")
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
    return help_names


def main():
    pfsconv, source, sample = sys.argv[1:4]
    help_text = subprocess.run([pfsconv, "--help"], capture_output=True, text=True, check=True).stdout
    man = read(f"{source}/docs/pfsconv.1")
    readme = read(f"{source}/README.md")
    guide = read(f"{source}/docs/guide/pfsconv.md")
    options = check_options(help_text, man, readme)
    names = check_formats(pfsconv, help_text, man, readme, guide, sample)
    print(f"check_docs: {len(names)} format names agree: {' '.join(sorted(names))}; "
          f"{len(options)} options agree")


if __name__ == "__main__":
    main()
