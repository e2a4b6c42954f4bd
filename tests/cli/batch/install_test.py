#!/usr/bin/env python3
"""The installed layout: an installed pfsconv finds its installed module,
and the manual page names every option.
"""
import os
import shutil
import subprocess
import tempfile
import unittest

from batchscript import ARGS, main


class Install(unittest.TestCase):
    def test_install_layout_and_installed_pfsconv_finds_its_module(self):
        prefix = tempfile.mkdtemp(prefix="pfs-install-")
        try:
            r = subprocess.run(["cmake", "--install", ARGS.build_dir, "--prefix", prefix],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            self.assertEqual(r.returncode, 0, r.stderr)
            for rel in ["bin/pfsconv", "lib/pfsfilter/libpfsfilter.so", "include/pfsfilter/pfsfilter.h",
                        "share/pfsfilter/pfsfilter.magic", "share/man/man1/pfsconv.1"]:
                with self.subTest(rel):
                    self.assertTrue(os.path.exists(os.path.join(prefix, rel)), rel)
            env = {k: v for k, v in os.environ.items() if k != "PFSFILTER_MODULE"}
            made = os.path.join(prefix, "docs")
            subprocess.run([ARGS.make_documents, made], check=True)
            r = subprocess.run([os.path.join(prefix, "bin", "pfsconv"), "--version"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            self.assertEqual(r.returncode, 0, r.stderr)
            said = (r.stdout + r.stderr).decode()
            self.assertIn(prefix, said)
            self.assertIn("lib/pfsfilter/libpfsfilter.so", said)
            r = subprocess.run([os.path.join(prefix, "bin", "pfsconv"), os.path.join(made, "styled.doc")], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn(b"Boldword", r.stdout)
            if shutil.which("file"):
                r = subprocess.run(["file", "-b", "-m", os.path.join(prefix, "share/pfsfilter/pfsfilter.magic"),
                                    os.path.join(made, "styled.doc")], stdout=subprocess.PIPE)
                self.assertEqual(r.stdout.strip(), b"PFS: WRITE B document")
            if shutil.which("man"):
                r = subprocess.run(["man", "-l", os.path.join(prefix, "share/man/man1/pfsconv.1")],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=dict(env, MANPAGER="cat"))
                self.assertIn(b"--files-from", r.stdout.replace(b"\xe2\x80\x90", b"-"))
        finally:
            shutil.rmtree(prefix, ignore_errors=True)

    def test_manual_page_names_every_option(self):
        help_text = subprocess.run([ARGS.pfsconv, "--help"], stdout=subprocess.PIPE).stdout.decode()
        page = open(os.path.join(os.path.dirname(__file__), "..", "..", "..", "docs", "pfsconv.1")).read()
        page = page.replace("\\-", "-")
        import re
        for option in sorted(set(re.findall(r"(?<![\w-])(--[a-z][a-z-]+|-[a-zA-Z])\b", help_text))):
            with self.subTest(option):
                self.assertIn(option, page)


if __name__ == "__main__":
    main()
