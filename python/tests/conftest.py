"""Where the tests find the sources (PFS_SOURCE_DIR) and pfsconv (PFS_PFSCONV),
set by ctest, and what the tests share."""
import html.parser
import os
import pathlib

import pytest


@pytest.fixture(scope="session")
def source_dir() -> pathlib.Path:
    return pathlib.Path(os.environ["PFS_SOURCE_DIR"])


@pytest.fixture(scope="session")
def samples(source_dir):
    return source_dir / "samples"


@pytest.fixture(scope="session")
def golden(source_dir):
    return source_dir / "tests" / "golden"


@pytest.fixture(scope="session")
def pfsconv() -> str:
    return os.environ["PFS_PFSCONV"]


class _Metas(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.items = {}

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "meta" and "name" in attrs:
            self.items[attrs["name"]] = attrs["content"]


@pytest.fixture(scope="session")
def html_metas():
    """The <meta> items of an HTML page (text), name to content."""
    def read(page):
        parser = _Metas()
        parser.feed(page)
        return parser.items
    return read
