#!/usr/bin/env python3
"""The HTML of every document as headless Chromium renders it.

For each document (the checked-in samples and those the document builder
writes), from the page as rendered (getComputedStyle in an injected script,
read back with --dump-dom):
  - the header and footer blocks show and hold the document's header and
    footer lines, aligned as the document says (centred, right, left);
  - every bold, italic and underlined run renders so, and the runs exist
    where the document has such attributes;
  - on screen, a rule shows each page break, before the paragraph that
    starts the next page;
and, printed to PDF (--print-to-pdf, counted with pdfinfo), every page break
starts a new page. The document with known words checks the exact runs.
Exit status 77 (skipped) when chromium or pdfinfo is missing.
"""
import concurrent.futures
import html
import json
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from testscript import CLEAN_DOCUMENTS, SKIP, make_documents, parser, run  # noqa: E402

PROBE = r"""
<script>
(function () {
  function shows(el) {
    if (!el) return false;
    var cs = getComputedStyle(el), r = el.getBoundingClientRect();
    return cs.display !== 'none' && cs.visibility !== 'hidden' && r.width > 0 && r.height > 0;
  }
  function lines(block) {
    if (!block) return null;
    return {shows: shows(block), text: block.innerText, paragraphs: Array.prototype.map.call(
      block.querySelectorAll('p'), function (p) {
        return {text: p.innerText, align: getComputedStyle(p).textAlign, shows: shows(p)};
      })};
  }
  function runs(selector, property) {
    return Array.prototype.map.call(document.querySelectorAll(selector), function (e) {
      var cs = getComputedStyle(e);
      return {text: e.innerText, value: String(cs[property]), shows: shows(e)};
    });
  }
  function ruled(el) {
    if (!el || !shows(el)) return false;
    var cs = getComputedStyle(el);
    return cs.borderTopStyle !== 'none' && parseFloat(cs.borderTopWidth) > 0;
  }
  // Each paragraph that starts a page, and whether a rule shows the
  // break on screen (on the paragraph itself or just before it).
  function breaks() {
    return Array.prototype.map.call(document.querySelectorAll('p'), function (p) {
      return {text: p.innerText, starts: getComputedStyle(p).breakBefore === 'page',
              ruled: ruled(p) || ruled(p.previousElementSibling)};
    }).filter(function (b) { return b.starts; });
  }
  var result = {
    breaks: breaks(),
    header: lines(document.querySelector('header')),
    footer: lines(document.querySelector('footer')),
    bold: runs('strong, b', 'fontWeight'),
    italic: runs('em, i', 'fontStyle'),
    underline: runs('u', 'textDecorationLine')
  };
  var pre = document.createElement('pre');
  pre.id = 'pfs-probe';
  pre.textContent = JSON.stringify(result);
  document.body.appendChild(pre);
})();
</script>
"""

ALIGN = {"centre": {"center", "-webkit-center"}, "right": {"right", "end", "-webkit-right"},
         "left": {"left", "start", "-webkit-left"}}


def collapse(text):
    return " ".join(text.split())


def main():
    args = parser("--pfsconv", "--make-documents", "--samples").parse_args()

    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if chromium is None:
        print("skipped: chromium is not installed")
        return SKIP
    if shutil.which("pdfinfo") is None:
        print("skipped: pdfinfo (poppler-utils) is not installed")
        return SKIP

    failures = []
    started = time.time()
    with tempfile.TemporaryDirectory(prefix="pfs-chromium-") as work:
        docs = make_documents(args.make_documents, work)
        inputs = []
        if os.path.isdir(args.samples):
            inputs += [os.path.join(args.samples, n) for n in sorted(os.listdir(args.samples))]
        inputs += [os.path.join(docs, name) for name in CLEAN_DOCUMENTS]
        browser = [chromium, "--headless", "--disable-gpu", "--disable-background-networking",
                   "--no-first-run"]
        if os.geteuid() == 0:
            browser.append("--no-sandbox")

        def check(i, path):
            """Checks one document and answers its failures."""
            problems = []
            # A browser profile of its own, so that documents are checked
            # several at a time.
            browser_here = browser + ["--user-data-dir=" + os.path.join(work, "profile-%02d" % i)]
            name = os.path.basename(path)

            def fail(what):
                problems.append("%s: %s" % (name, what))

            page = os.path.join(work, "%02d.html" % i)
            r = run([args.pfsconv, "--to", "html", path, "-o", page])
            if r.returncode != 0:
                fail("pfsconv --to html failed: " + r.stderr.decode(errors="replace"))
                return problems
            info = json.loads(run([args.pfsconv, "--info", path]).stdout)
            trace = run([args.pfsconv, "--to", "json", path]).stdout.decode()

            with open(page, encoding="utf-8") as f:
                text = f.read()
            probed = os.path.join(work, "%02d.probe.html" % i)
            with open(probed, "w", encoding="utf-8") as f:
                f.write(text.replace("</body>", PROBE + "</body>", 1))
            dom = run(browser_here + ["--dump-dom", "file://" + probed], timeout=120).stdout.decode(errors="replace")
            m = re.search(r'<pre id="pfs-probe">(.*?)</pre>', dom, re.S)
            if not m:
                fail("the rendered page has no probe result")
                return problems
            seen = json.loads(html.unescape(m.group(1)))

            for block in ("header", "footer"):
                want = info[block]
                if not want:
                    return problems
                got = seen[block]
                if got is None or not got["shows"]:
                    fail("the %s does not show" % block)
                    return problems
                shown = [p for p in got["paragraphs"] if p["shows"]]
                for line in want:
                    match = [p for p in shown if collapse(p["text"]) == collapse(line["text"])]
                    if collapse(line["text"]) and not match:
                        fail("%s line %r does not show (%r)" % (block, line["text"], got["text"]))
                    elif match and match[0]["align"] not in ALIGN[line["align"]]:
                        fail("%s line %r is aligned %s, not %s" % (block, line["text"], match[0]["align"],
                                                                   line["align"]))

            for kind, attr, good in (("bold", 2, lambda v: v.isdigit() and int(v) >= 600 or v == "bold"),
                                     ("italic", 3, lambda v: v == "italic"),
                                     ("underline", 4, lambda v: "underline" in v)):
                for run_ in seen[kind]:
                    if not good(run_["value"]):
                        fail("%s run %r renders as %s" % (kind, run_["text"], run_["value"]))
                if '"attr":%d,"state":1' % attr in trace and not seen[kind]:
                    fail("the document has %s text but the page has no %s run" % (kind, kind))

            for b in seen["breaks"]:
                if not b["ruled"]:
                    fail("the page break before %r shows no rule on screen" % b["text"][:40])
            if name == "styled.doc":
                if len(seen["breaks"]) != 1:
                    fail("one page break should start one paragraph on a new page, not %r" % seen["breaks"])
                for kind, words in (("bold", ["Boldword"]), ("italic", ["Italicword"]),
                                    ("underline", ["Underword"])):
                    if [r_["text"] for r_ in seen[kind]] != words:
                        fail("%s runs are %r, not %r" % (kind, [r_["text"] for r_ in seen[kind]], words))

            pdf = os.path.join(work, "%02d.pdf" % i)
            run(browser_here + ["--no-pdf-header-footer", "--print-to-pdf=" + pdf, "file://" + page], timeout=120)
            pages = run(["pdfinfo", pdf]).stdout.decode()
            m = re.search(r"^Pages:\s+(\d+)", pages, re.M)
            if not m:
                fail("printing to PDF failed")
                return problems
            count = int(m.group(1))
            if count < info["pageBreaks"] + 1:
                fail("%d page breaks but only %d pages printed" % (info["pageBreaks"], count))
            if name == "styled.doc":
                if count != 2:
                    fail("one page break should print two pages, not %d" % count)
                first = run(["pdftotext", "-f", "1", "-l", "1", pdf, "-"]).stdout.decode(errors="replace")
                second = run(["pdftotext", "-f", "2", "-l", "2", pdf, "-"]).stdout.decode(errors="replace")
                if "end of page one" not in first or "Second page text" in first or "Second page text" not in second:
                    fail("the page break does not split the text between the pages")
            print("ok %s: %d pages for %d page breaks, %d/%d/%d bold/italic/underlined runs"
                  % (name, count, info["pageBreaks"], len(seen["bold"]), len(seen["italic"]),
                     len(seen["underline"])))
            return problems

        wanted = [(i, p) for i, p in enumerate(inputs)
                  if os.path.isfile(p) and run([args.pfsconv, "--identify", p]).returncode == 0]
        checked = len(wanted)
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for problems in pool.map(lambda item: check(*item), wanted):
                failures.extend(problems)

    print("Chromium checked %d documents in %.1f s" % (checked, time.time() - started))
    for f in failures:
        print("FAIL " + f)
    if checked == 0:
        print("no documents were checked")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
