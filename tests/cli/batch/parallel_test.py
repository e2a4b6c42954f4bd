#!/usr/bin/env python3
"""GNU parallel drives pfsconv's --files-from, one batch per chunk of the
list.
"""
import os
import shutil
import subprocess

from batchscript import ARGS, BatchBase, files_under, records, main


class Parallel(BatchBase):
    def test_gnu_parallel_drives_files_from(self):
        if shutil.which("parallel") is None:
            self.skipTest("GNU parallel is not installed")
        names = ["write-a.doc", "write-b.doc", "ibm.doc", "prowrite-1.doc", "prowrite-2.doc",
                 "first-choice-2.doc", "first-choice-3.doc", "notes.txt"]
        root = self.tree({"archive/" + n: n for n in names})
        listing = "\n".join("archive/" + n for n in names) + "\n"
        out = os.path.join(self.tmp, "out")
        reports = os.path.join(self.tmp, "reports")
        os.makedirs(reports)
        # The README's recipe, on this machine only: chunks of the list, one
        # pfsconv per chunk, one report per chunk, merged afterwards.
        cmd = ("parallel --will-cite --pipe -N3 --halt never "
               "'{pfsconv} --module {module} --files-from - --output-dir {out} --to odt "
               "--report {reports}/part-{{#}}.jsonl'").format(
                   pfsconv=ARGS.pfsconv, module=ARGS.module, out=out, reports=reports)
        r = subprocess.run(cmd, shell=True, input=listing.encode(), cwd=root,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        merged = []
        for part in sorted(os.listdir(reports)):
            merged += records(os.path.join(reports, part))
        self.assertEqual(sorted(x["path"] for x in merged), sorted("archive/" + n for n in names))
        self.assertEqual(len(files_under(out)), 7)
        self.assertEqual(sum(1 for x in merged if x["status"] == "converted"), 7)


if __name__ == "__main__":
    main()
