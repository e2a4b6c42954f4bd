"""Reads PFS:Write A and B, Professional Write 1 and 2, IBM Writing Assistant
and PFS:First Choice 2.0 and 3.0 documents: identifies them, converts them
to text, Markdown, HTML, the JSON trace or OpenDocument, and reads their
document model, with pfsconv's behaviour and messages.

Each call takes a document as its bytes (bytes, bytearray, memoryview) or
as a file's path (str or os.PathLike).  Errors raise pfsfilter.Error (one of
NotADocumentError, UsageError, InputOutputError) with pfsconv's message;
warnings (a document that looks truncated) are issued as DocumentWarning.
The GIL is released while a document is read and converted, so threads
convert in parallel.
"""

from __future__ import annotations

import os
import warnings as _warnings
from typing import Literal, TypedDict, Union

from . import _native

__all__ = [
    "identify", "convert", "conversion", "read", "format_name", "format_extension", "printable_name",
    "Conversion", "Document", "Paragraph", "Run", "TabStop", "Error", "NotADocumentError", "UsageError", "InputOutputError", "DocumentWarning",
]
__version__ = _native.version()


DocumentInput = Union[bytes, bytearray, memoryview, str, "os.PathLike[str]", "os.PathLike[bytes]"]
ModulePath = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


class TabStop(TypedDict):
    position: int                              # twips from the page's left edge
    kind: Literal["ordinary", "decimal"]


class Run(TypedDict):
    kind: Literal["text", "tab", "page break", "command", "typed space"]
    text: str
    attributes: list[Literal["bold", "italic", "underline", "superscript", "subscript"]]
    size: int                                  # half points


class Paragraph(TypedDict):
    align: Literal["left", "right", "centre"]
    left_indent: int
    right_indent: int
    first_line_indent: int
    line_spacing: int
    left_margin: int
    right_margin: int
    tabs: list[TabStop]
    runs: list[Run]


class Document(TypedDict):
    kind: str
    type_id: int
    warnings: list[str]
    header: list[Paragraph]
    footer: list[Paragraph]
    paragraphs: list[Paragraph]


class Error(Exception):
    """A document could not be identified, converted or read.  status is
    pfsconv's exit status for it (1, 2 or 3)."""

    status = 3

    def __init__(self, message: str) -> None:
        super().__init__(message)
        self.message = message


class NotADocumentError(Error, ValueError):
    """The input is empty or none of these documents (pfsconv's status 1)."""

    status = 1


class UsageError(Error, ValueError):
    """An unknown format, code page or width (pfsconv's status 2)."""

    status = 2


class InputOutputError(Error, OSError):
    """The input cannot be read or the filter module cannot be loaded
    (pfsconv's status 3)."""

    status = 3


class DocumentWarning(UserWarning):
    """A document converted with a warning, for example that it looks
    truncated."""


class Conversion:
    """What convert answers, with the facts a report needs: output (str,
    or bytes for odt), kind ("PFS: WRITE A", ...), type_id (1012..1017,
    1058), warnings (pfsconv's warning texts) and lost (what the format
    could not keep of what the document uses, as pfsconv's batch report
    names it: "bold", "alignment", ...)."""

    __slots__ = ("output", "kind", "type_id", "warnings", "lost")

    output: str | bytes
    kind: str
    type_id: int
    warnings: list[str]
    lost: list[str]

    def __init__(self, output: str | bytes, kind: str, type_id: int, warnings: list[str], lost: list[str]) -> None:
        self.output = output
        self.kind = kind
        self.type_id = type_id
        self.warnings = warnings
        self.lost = lost

    def __repr__(self) -> str:
        return (f"Conversion(kind={self.kind!r}, type_id={self.type_id}, "
                f"warnings={self.warnings!r}, lost={self.lost!r}, "
                f"output={len(self.output)} {type(self.output).__name__})")


_ERRORS = {1: NotADocumentError, 2: UsageError}


def _raise_unless_ok(status: int, message: str) -> None:
    if status != 0:
        raise _ERRORS.get(status, InputOutputError)(message)


def _input(data_or_path: DocumentInput, name: str | None) -> _native.Input:
    if isinstance(data_or_path, (bytes, bytearray, memoryview)):
        return _native.Input.from_bytes(bytes(data_or_path), None if name is None else str(name))
    if isinstance(data_or_path, (str, os.PathLike)):
        return _native.Input.from_path(os.fsencode(data_or_path))
    raise TypeError(f"a document is bytes or a path (str or os.PathLike), not {type(data_or_path).__name__}")


def _settings(to: str = "text", encoding: str = "cp437", width: int | None = None, headers: bool = True,
              commands: bool = True, module: ModulePath | None = None) -> list[tuple[str, str]]:
    if width is not None and (isinstance(width, bool) or not isinstance(width, int)):
        raise TypeError(f"width is a number of columns (int) or None, not {type(width).__name__}")
    settings = [("to", str(to)), ("encoding", str(encoding)), ("width", str(width or 0)),
                ("headers", "1" if headers else "0"), ("commands", "1" if commands else "0")]
    if module is not None:
        settings.append(("module", os.fsdecode(module)))
    return settings


def _format(to: str) -> tuple[str, str]:
    name, extension, refusal = _native.format(str(to))
    if refusal:
        raise UsageError(refusal)
    return name, extension


def format_name(to: str) -> str:
    """The canonical name of a format name convert takes: "md" gives
    "markdown".  UsageError for a name no format has."""
    return _format(to)[0]


def format_extension(to: str) -> str:
    """The extension pfsconv gives outputs of a format: "md" gives ".md",
    "json" ".jsonl".  UsageError for a name no format has."""
    return _format(to)[1]


def printable_name(name: str | bytes | os.PathLike[str] | os.PathLike[bytes]) -> str:
    """A file name in the form pfsconv's messages show it: printable text as
    it is, control characters and bytes that are no UTF-8 as escapes (\\n,
    \\t, \\e, \\xHH), a backslash as \\\\, so that no name can forge a line
    or drive a terminal."""
    return _native.printable_name(os.fsencode(name))


def identify(data_or_path: DocumentInput, *, name: str | None = None) -> tuple[str, int] | None:
    """The kind of a document, as (kind, type_id), for example
    ("PFS: WRITE A", 1012); None when it is none of these documents.
    InputOutputError when the file cannot be read."""
    status, message, kind, type_id, _, _, _ = _native.identify(_input(data_or_path, name))
    if status == 1:
        return None
    _raise_unless_ok(status, message)
    return kind, type_id


def conversion(data_or_path: DocumentInput, to: str = "text", encoding: str = "cp437", width: int | None = None,
               headers: bool = True, commands: bool = True, *, name: str | None = None,
               module: ModulePath | None = None) -> Conversion:
    """Converts a document as convert does, answering a Conversion that
    also holds the kind, type id and warnings (no DocumentWarning is
    issued)."""
    settings = _settings(to, encoding, width, headers, commands, module)
    status, message, kind, type_id, output, warnings, lost = _native.convert(_input(data_or_path, name), settings)
    _raise_unless_ok(status, message)
    binary = format_name(to) in ("odt", "pdf", "docx")
    return Conversion(output if binary else output.decode("utf-8"), kind, type_id, warnings, lost)


def convert(data_or_path: DocumentInput, to: str = "text", encoding: str = "cp437", width: int | None = None,
            headers: bool = True, commands: bool = True, *, name: str | None = None,
            module: ModulePath | None = None) -> str | bytes:
    """Converts a document to a format pfsconv -t takes (text, txt,
    markdown, md, html, htm, json, jsonl, odt, fodt, pdf, docx): str, or
    bytes for odt (the zipped package), pdf and docx (written by LibreOffice).  encoding is the DOS code page, width wraps text
    at that many columns (None: one line per paragraph), headers and
    commands keep header and footer lines and embedded-command text.  name
    is the document's name in messages and titles when it is given as
    bytes; module the path of libpfsfilter.so."""
    result = conversion(data_or_path, to, encoding, width, headers, commands, name=name, module=module)
    for warning in result.warnings:
        _warnings.warn(warning, DocumentWarning, stacklevel=2)
    return result.output


def read(data_or_path: DocumentInput, encoding: str = "cp437", *, name: str | None = None,
         module: ModulePath | None = None) -> Document:
    """The document model as plain objects: a dict with "kind", "type_id",
    "warnings", "header" and "footer" (their lines) and "paragraphs" (the
    body), each paragraph a dict of "align" ("left", "right", "centre"),
    "left_indent", "right_indent", "first_line_indent", "line_spacing",
    "left_margin", "right_margin" (twips, 1/1440 inch; margins and tab
    positions from the page's left edge, indents from the left margin),
    "tabs" (dicts of "position" and "kind", "ordinary" or "decimal") and
    "runs" (dicts of "kind" — "text", "tab", "page break", "command",
    "typed space" —, "text" (embedded-command text stars included), "attributes" — a list of "bold", "italic",
    "underline", "superscript", "subscript" — and "size" in half points)."""
    settings = _settings(encoding=encoding, module=module)
    status, message, kind, type_id, model, warnings = _native.read(_input(data_or_path, name), settings)
    _raise_unless_ok(status, message)
    return {"kind": kind, "type_id": type_id, "warnings": warnings, "header": model["header"],
            "footer": model["footer"], "paragraphs": model["paragraphs"]}
