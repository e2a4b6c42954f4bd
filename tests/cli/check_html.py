#!/usr/bin/env python3
"""Converts every sample to HTML with pfsconv and parses the page back with
Python's html.parser (and xmllint --html when present): the page must be
well formed (every element closed, properly nested), carry a title, keep the
header and footer lines as <header> and <footer>, and keep the attributes."""
import html.parser
import os
import shutil
import subprocess
import sys

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}


class Checker(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.errors = []
        self.seen = {}
        self.text = {}
        self.doctype = False

    def handle_decl(self, decl):
        self.doctype = self.doctype or decl.lower() == "doctype html"

    def handle_starttag(self, tag, attrs):
        self.seen[tag] = self.seen.get(tag, 0) + 1
        if tag not in VOID:
            self.stack.append(tag)

    def handle_endtag(self, tag):
        if tag in VOID:
            self.errors.append("end tag for void element <%s>" % tag)
        elif not self.stack or self.stack[-1] != tag:
            self.errors.append("</%s> closes %s" % (tag, "<%s>" % self.stack[-1] if self.stack else "nothing"))
        else:
            self.stack.pop()

    def handle_data(self, data):
        for t in self.stack:
            if t in ("header", "footer", "title", "strong", "u", "em", "sup", "sub"):
                self.text[t] = self.text.get(t, "") + data


# What each sample's page must keep: text inside <header>, <footer> and
# attribute elements.
EXPECT = {
    "letter-write-a": {"header": "Harbor Office Supply Company", "footer": "Page 1", "strong": "twelve desk lamps",
                       "u": "Monday, March 21", "em": "receiving clerk"},
    "memo-write-b": {"header": "MEMORANDUM", "footer": "Internal use only", "strong": "CUSTOMER",
                     "u": "Copier use and supplies"},
    "log-ibm-writing-assistant": {"header": "Greenhouse Log", "footer": "Research Station 4", "strong": "B",
                                  "u": "taken:", "em": "tomato"},
    "report-professional-write-1": {"header": "Riverside Caf\u00e9 Cooperative", "footer": "Prepared for the members",
                                    "strong": "Summary", "sup": "1", "u": "open on Sundays", "em": "April 6"},
    "minutes-professional-write-2": {"header": "Minutes", "footer": "Approved copy", "sub": "2",
                                     "u": "Resolved:", "strong": "February 21"},
    "notice-first-choice-2": {"header": "Public Notice", "footer": "Posted at the Town Hall",
                              "strong": "NOTICE OF PUBLIC HEARING", "u": "before May 6", "em": "A. Whitfield"},
    "newsletter-first-choice-3": {"header": "Northwind Travel Club", "footer": "Members only",
                                  "strong": "$50", "u": "Reminder:", "em": "Photographs"},
}


# Samples without a page break.
NO_PAGE_BREAK = {"memo-write-b"}


def main():
    pfsconv, samples = sys.argv[1], sys.argv[2]
    failures = 0
    names = sorted(n for n in os.listdir(samples) if n.endswith(".pfs"))
    for name in names:
        base = name[:-4]
        page = subprocess.run([pfsconv, "-t", "html", os.path.join(samples, name)], capture_output=True)
        problems = []
        if page.returncode != 0:
            problems.append("pfsconv failed: " + page.stderr.decode(errors="replace"))
        text = page.stdout.decode("utf-8")
        c = Checker()
        c.feed(text)
        c.close()
        problems += c.errors
        if c.stack:
            problems.append("never closed: " + ", ".join(c.stack))
        if not c.doctype:
            problems.append("no <!DOCTYPE html>")
        for tag in ("html", "head", "body", "title", "main", "style"):
            if c.seen.get(tag) != 1:
                problems.append("<%s> appears %d times" % (tag, c.seen.get(tag, 0)))
        if c.text.get("title") != name:
            problems.append("title is %r" % c.text.get("title"))
        if 'charset="utf-8"' not in text:
            problems.append("no UTF-8 charset")
        if "break-before: page" not in text:
            problems.append("no page-break rule for printing")
        if (base not in NO_PAGE_BREAK) != ('class="pb"' in text):
            problems.append("page break %s" % ("missing" if base not in NO_PAGE_BREAK else "unexpected"))
        for tag, want in EXPECT.get(base, {}).items():
            if want not in c.text.get(tag, ""):
                problems.append("<%s> does not hold %r (it holds %r)" % (tag, want, c.text.get(tag, "")[:80]))
        if shutil.which("xmllint"):
            lint = subprocess.run(["xmllint", "--html", "--noout", "-"], input=page.stdout, capture_output=True)
            # libxml2's HTML parser predates HTML5's sectioning elements; any
            # other complaint is a fault.
            for line in lint.stderr.decode(errors="replace").splitlines():
                if "error" in line and not any(("Tag %s invalid" % t) in line for t in ("header", "main", "footer")):
                    problems.append("xmllint: " + line)
        if base not in EXPECT:
            problems.append("no expectations for this sample; add them to check_html.py")
        for p in problems:
            print("%s: %s" % (name, p))
        failures += bool(problems)
        print("%s: %s" % (name, "FAILED" if problems else "ok"))
    if not names:
        print("no samples in " + samples)
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
