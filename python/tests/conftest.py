"""Where the tests find the sources (PFS_SOURCE_DIR) and pfsconv (PFS_PFSCONV),
set by ctest."""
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
