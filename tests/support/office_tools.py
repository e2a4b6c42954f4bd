"""What the LibreOffice tests need on PATH, and what its absence means:
skipped (77) by default, a failure with PFS_REQUIRE_LIBREOFFICE=1 (as
tools/test.sh runs them, after deps.sh has installed LibreOffice)."""
import os
import shutil

from testscript import SKIP
PACKAGES = {"soffice": "libreoffice-writer-nogui", "unopkg": "libreoffice-writer-nogui",
            "pdfinfo": "poppler-utils", "pdftotext": "poppler-utils", "strace": "strace"}


def missing_tools_status(tools):
    """None when every tool is there; else the exit status, the cause printed."""
    for tool in tools:
        if shutil.which(tool) is None:
            required = os.environ.get("PFS_REQUIRE_LIBREOFFICE") == "1"
            print("%s: %s is missing; install the Debian package %s" % (
                "FAIL" if required else "skipped", tool, PACKAGES[tool]))
            return 1 if required else SKIP
    return None
