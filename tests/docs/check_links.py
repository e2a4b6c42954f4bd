#!/usr/bin/python3
"""Every relative link of README.md and docs/**/*.md leads somewhere: to a
file or folder that exists and, when it names a heading (page.md#heading),
to a heading that page has.  Links in code are not links and are skipped;
links to other sites are not followed.

usage: check_links.py SOURCE_DIR"""
import pathlib
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")


FENCE = re.compile(r"^(```|~~~).*?^\1[^\n]*$", re.M | re.S)


def prose(text):
    """The text without fenced code blocks and inline code."""
    return re.sub(r"`[^`\n]*`", "", FENCE.sub("", text))


def anchors(page):
    """The anchors a Markdown renderer gives the headings of page."""
    text = FENCE.sub("", page.read_text(encoding="utf-8"))
    return {re.sub(r"[^\w\- ]", "", heading.lower()).replace(" ", "-")
            for heading in re.findall(r"^#{1,6}\s+(.*?)\s*#*\s*$", text, re.M)}


def broken_links(source):
    pages = [source / "README.md", *sorted((source / "docs").rglob("*.md"))]
    for page in pages:
        for target in LINK.findall(prose(page.read_text(encoding="utf-8"))):
            if re.match(r"[a-z][a-z0-9+.-]*:", target):
                continue                      # another site, mail
            path, _, anchor = target.partition("#")
            linked = (page.parent / path).resolve() if path else page
            where = page.relative_to(source)
            if not linked.exists():
                yield f"{where}: the link {target} leads to {path}, which does not exist"
            elif anchor and linked.suffix == ".md" and anchor not in anchors(linked):
                yield f"{where}: the link {target} names the heading #{anchor}, which {linked.name} does not have"


def main():
    source = pathlib.Path(sys.argv[1]).resolve()
    problems = list(broken_links(source))
    for problem in problems:
        print("check_links: " + problem, file=sys.stderr)
    if problems:
        print("check_links: correct the links above (or the headings they name)", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
