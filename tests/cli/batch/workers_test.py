#!/usr/bin/env python3
"""The batch's workers: a document that hangs, crashes or exceeds the memory
limit costs one record and nothing else, a new worker takes the documents
after it, and inputs only hashed (huge, or whose reads hang) hold up
nothing.
"""
import hashlib
import os
import shutil
import subprocess
import time

from batchscript import ARGS, BatchBase, files_under, pfsconv, records, sha256, main


class Workers(BatchBase):
    # Each batch of a case: its documents and its --timeout.  A hang needs
    # a limit to end, short enough for a test yet many times what a small
    # document takes even in a sanitized worker on a loaded machine; a
    # crash gets one it cannot reach by accident, however long a sanitized
    # worker takes to report its fault, so that a crash is never taken for a
    # time-out.
    def misbehaving_batches(self, hang, crash, memory):
        crashes = {"1-good.doc": "write-a.doc", crash: "crash.doc", "4-good.doc": "write-b.doc"}
        if not ARGS.sanitized:
            crashes[memory] = "memory.doc"
        return [(crashes, "600"), ({"1-good.doc": "write-a.doc", hang: "hang.doc", "5-good.doc": "ibm.doc"}, "5")]

    def test_hangs_and_crashes_cost_one_record(self):
        for layout, timeout in self.misbehaving_batches("2-hang.doc", "3-crash.doc", "5-memory.doc"):
            with self.subTest(timeout=timeout):
                root = self.tree(layout)
                out = os.path.join(self.tmp, "out" + timeout)
                report = os.path.join(self.tmp, "r%s.jsonl" % timeout)
                r = pfsconv("-r", root, "--output-dir", out, "--report", report, "--timeout", timeout, "-j", "2",
                            module=ARGS.misbehaving_module)
                shutil.rmtree(root)
                self.assertEqual(r.returncode, 3, r.stderr)
                statuses = {os.path.basename(x["path"]): x for x in records(report)}
                goods = sorted(n for n in layout if "good" in n)
                for name in goods:
                    self.assertEqual(statuses[name]["status"], "converted", name)
                if "2-hang.doc" in layout:
                    self.assertEqual(statuses["2-hang.doc"]["status"], "timeout")
                    self.assertIn("--timeout", statuses["2-hang.doc"]["message"])
                else:
                    self.assertEqual(statuses["3-crash.doc"]["status"], "crashed")
                    self.assertIn("3-crash.doc", statuses["3-crash.doc"]["message"])
                if "5-memory.doc" in layout:
                    self.assertIn(statuses["5-memory.doc"]["status"], ["crashed", "input-error"])
                self.assertEqual(sorted(files_under(out)), [n.replace(".doc", ".txt") for n in goods],
                                 "no partial outputs")
                with open(os.path.join(out, "1-good.txt")) as f:
                    self.assertEqual(f.read().split(), ["fake"])

    def test_a_document_over_the_memory_limit_is_reported_as_such(self):
        if ARGS.sanitized:
            self.skipTest("sanitizers need more address space than the limit")
        # The module keeps all the address space it can get while it sends
        # a long paragraph: the worker's writer runs out of memory, while a
        # small document converts.
        root = self.tree({"small.doc": "write-a.doc", "big.doc": "hoard.doc"})
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "r.jsonl")
        r = pfsconv("-r", root, "--output-dir", out, "--report", report, "--timeout", "60",
                    module=ARGS.misbehaving_module)
        self.assertEqual(r.returncode, 3, r.stderr)
        got = {os.path.basename(x["path"]): x for x in records(report)}
        self.assertEqual(got["small.doc"]["status"], "converted")
        big = got["big.doc"]
        self.assertEqual(big["status"], "memory-limit", big)
        self.assertIn("big.doc", big["message"])
        self.assertIn("more memory than a batch worker may use", big["message"])
        self.assertNotIn("bad_alloc", big["message"])
        self.assertEqual(big["mimeType"], "application/x-pfs-write-a")
        self.assertEqual(files_under(out), ["small.txt"])

    def test_one_worker_goes_on_after_a_hang_or_crash(self):
        # With -j 1 every document goes to the same pool slot: the worker
        # that replaces a stopped or dead one converts the rest, and the
        # digests are those of each document's own bytes.
        for layout, timeout in self.misbehaving_batches("4-hang.doc", "2-crash.doc", "6-memory.doc"):
            with self.subTest(timeout=timeout):
                layout = dict(layout, **{"7-good.doc": "prowrite-2.doc"})
                root = self.tree(layout)
                out = os.path.join(self.tmp, "out" + timeout)
                report = os.path.join(self.tmp, "r%s.jsonl" % timeout)
                r = pfsconv("-r", root, "--output-dir", out, "--report", report, "--timeout", timeout, "-j", "1",
                            module=ARGS.misbehaving_module)
                self.assertEqual(r.returncode, 3, r.stderr)
                got = {os.path.basename(x["path"]): x for x in records(report)}
                self.assertEqual(sorted(got), sorted(layout))
                goods = sorted(n for n in layout if "good" in n)
                self.assertEqual(sorted(files_under(out)), [n.replace(".doc", ".txt") for n in goods])
                for name in layout:
                    self.assertEqual(got[name]["sha256"], sha256(os.path.join(root, name)), name)
                    self.assertEqual(got[name]["size"], os.path.getsize(os.path.join(root, name)), name)
                for name in goods:
                    self.assertEqual(got[name]["status"], "converted", name)
                    self.assertEqual(got[name]["outputSha256"],
                                     sha256(os.path.join(out, name.replace(".doc", ".txt"))), name)
                shutil.rmtree(root)
                expected = {"2-crash.doc": "crashed", "4-hang.doc": "timeout"}
                for name, status in expected.items():
                    if name in layout:
                        self.assertEqual(got[name]["status"], status, name)
                if "6-memory.doc" in layout:
                    self.assertIn(got["6-memory.doc"]["status"], ["crashed", "input-error"])

    def test_a_stopped_worker_costs_no_time_of_the_batch(self):
        # The batch never reads an input again: a worker stopped at its
        # limit has already told what it read.
        root = self.tree({"1-hang.doc": "hang.doc"})
        report = os.path.join(self.tmp, "r.jsonl")
        r = pfsconv("--module", ARGS.misbehaving_module, "-r", root, "--output-dir", os.path.join(self.tmp, "out"),
                    "--report", report, "--timeout", "1", "-j", "1")
        self.assertEqual(r.returncode, 3, r.stderr)
        rec = records(report)[0]
        self.assertEqual(rec["status"], "timeout")
        with open(os.path.join(root, "1-hang.doc"), "rb") as f:
            data = f.read()
        self.assertEqual((rec["size"], rec["sha256"]), (len(data), hashlib.sha256(data).hexdigest()))

    def test_huge_inputs_it_does_not_convert_hold_up_nothing(self):
        # The batch reads no more than the head of any input: the huge
        # files it does not convert (not documents, or whose outputs exist)
        # are hashed by the workers, so every document's answer is taken in
        # its time and no record's seconds stretch past the limit.
        root = self.tree({"1-good.doc": "write-a.doc", "3-good.doc": "write-b.doc", "5-good.doc": "ibm.doc",
                          "6-kept.doc": "prowrite-1.doc", "7-good.doc": "prowrite-2.doc"})
        huge = 2 << 30
        zeros = hashlib.sha256()
        block = bytes(1 << 20)
        for _ in range(huge >> 20):
            zeros.update(block)
        for name in ("2-huge.bin", "4-huge.bin"):
            with open(os.path.join(root, name), "wb") as f:
                f.truncate(huge)
        kept = os.path.join(root, "6-kept.doc")
        with open(kept, "r+b") as f:   # a document, then a sparse hole
            f.truncate(huge)
        out = os.path.join(self.tmp, "out")
        os.makedirs(out)
        with open(os.path.join(out, "6-kept.txt"), "w") as f:
            f.write("left as it is")
        report = os.path.join(self.tmp, "r.jsonl")
        proc = subprocess.Popen([ARGS.pfsconv, "--module", ARGS.module, "-r", root, "--output-dir", out,
                                 "--report", report, "-j", "2", "--timeout", "1"],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        most = 0   # the bytes the batch process itself has read (its one thread)
        while proc.poll() is None:
            try:
                with open("/proc/%d/task/%d/io" % (proc.pid, proc.pid)) as f:   # not its workers
                    fields = dict(line.split(": ") for line in f.read().splitlines())
                most = max(most, int(fields["rchar"]))
            except (OSError, ValueError, KeyError):
                pass
            time.sleep(0.01)
        _, err = proc.communicate(timeout=120)
        self.assertEqual(proc.returncode, 0, err)
        self.assertLess(most, 16 << 20, "the batch read its inputs itself")
        got = {os.path.basename(x["path"]): x for x in records(report)}
        for name in ("1-good.doc", "3-good.doc", "5-good.doc", "7-good.doc"):
            self.assertEqual(got[name]["status"], "converted", got[name])
        for name, status in (("2-huge.bin", "not-a-document"), ("4-huge.bin", "not-a-document"),
                             ("6-kept.doc", "output-exists")):
            self.assertEqual((got[name]["status"], got[name]["size"], got[name]["sha256"]),
                             (status, huge, zeros.hexdigest() if name != "6-kept.doc" else sha256(kept)), name)
        for rec in got.values():
            self.assertLessEqual(rec["seconds"], 1.5, rec)

    def test_an_input_whose_reads_hang_is_stopped(self):
        # A file the batch only hashes (not a document) whose reads stop
        # answering: its worker is stopped once they give nothing for the
        # limit, while a long read that goes on is not.
        if ARGS.sanitized:
            self.skipTest("the sanitizers' runtime must be the first library loaded")
        root = self.tree({"1-good.doc": "write-a.doc", "3-good.doc": "write-b.doc"})
        for name, size in (("2-stalled-reads.bin", 1 << 20), ("4-long.bin", 3 << 30)):
            with open(os.path.join(root, name), "wb") as f:
                f.truncate(size)
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "r.jsonl")
        r = subprocess.run([ARGS.pfsconv, "--module", ARGS.module, "-r", root, "--output-dir", out,
                            "--report", report, "-j", "2", "--timeout", "0.5"],
                           env=dict(os.environ, LD_PRELOAD=ARGS.stalled_reads),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(r.returncode, 3, r.stderr)
        got = {os.path.basename(x["path"]): x for x in records(report)}
        self.assertEqual(got["1-good.doc"]["status"], "converted")
        self.assertEqual(got["3-good.doc"]["status"], "converted")
        stalled = got["2-stalled-reads.bin"]
        self.assertEqual(stalled["status"], "input-error", stalled)
        self.assertIn("2-stalled-reads.bin", stalled["message"])
        self.assertIn("--timeout", stalled["message"])
        self.assertEqual((stalled["size"], stalled["sha256"]), (1 << 20, None))
        self.assertEqual((got["4-long.bin"]["status"], got["4-long.bin"]["size"]), ("not-a-document", 3 << 30))
        self.assertIn("sha256", got["4-long.bin"])


if __name__ == "__main__":
    main()
