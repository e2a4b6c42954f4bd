"""Reads PFS:Write A and B, Professional Write 1 and 2, IBM Writing Assistant
and PFS:First Choice 2.0 and 3.0 documents: identifies them, converts them
to text, Markdown, HTML, the JSON trace, OpenDocument, EPUB, PDF or DOCX,
and reads their document model, with pfsconv's behaviour and messages.

Each call takes a document as its bytes (bytes, bytearray, memoryview) or
as a file's path (str or os.PathLike).  Errors raise pfsfilter.Error (one of
NotADocumentError, UsageError, InputOutputError) with pfsconv's message;
warnings (a document that looks truncated) are issued as DocumentWarning.
The GIL is released while a document is read and converted, so threads
convert in parallel.
"""

from __future__ import annotations

import os
import threading as _threading
import warnings as _warnings
import collections.abc as _abc
import typing as _typing
from typing import Any, Literal, TypedDict, Union, overload

from . import _native

__all__ = [
    "identify", "convert", "conversion", "read", "image", "format_name", "format_extension", "printable_name",
    "Image", "ImageEntry", "Conversion", "Document", "Paragraphs", "Paragraph", "Runs", "Run", "TabStop", "Error", "NotADocumentError", "UsageError", "InputOutputError", "DocumentWarning",
]
__version__ = _native.version()


DocumentInput = Union[bytes, bytearray, memoryview, str, "os.PathLike[str]", "os.PathLike[bytes]"]
ModulePath = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


class TabStop(TypedDict):
    position: int                              # twips from the page's left edge
    kind: Literal["ordinary", "decimal"]


class _View(_abc.Sequence[Any]):
    """A sequence that compares equal to a list or tuple of equal items,
    as the lists it stands for would."""

    __slots__ = ()
    __hash__ = None  # type: ignore[assignment]

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, (list, tuple, _View)):
            return NotImplemented
        return len(self) == len(other) and all(a == b for a, b in zip(self, other))

    def __repr__(self) -> str:
        return repr(list(self))


class _Fields(_abc.Mapping[str, Any]):
    """A read-only mapping of a model's fields, made when first looked at."""

    __slots__ = ()
    _names: tuple[str, ...] = ()

    def _values(self) -> tuple[Any, ...]:
        raise NotImplementedError

    def __getitem__(self, key: str) -> Any:
        if key not in self._names:
            raise KeyError(key)
        return self._values()[self._names.index(key)]

    def __iter__(self) -> _abc.Iterator[str]:
        return iter(self._names)

    def __len__(self) -> int:
        return len(self._names)

    def __repr__(self) -> str:
        return repr(dict(self))


class Run(_Fields):
    """One run of a paragraph, a read-only mapping of "kind" ("text",
    "tab", "page break", "command", "typed space"), "text", "attributes"
    (a list of "bold", "italic", "underline", "superscript", "subscript")
    and "size" (half points).  Compares equal to a dict of the same."""

    __slots__ = ("_model", "_at", "_cache")
    _names = ("kind", "text", "attributes", "size")

    def __init__(self, model: _native.Model, block: int, paragraph: int, run: int) -> None:
        self._model, self._at = model, (block, paragraph, run)
        self._cache: tuple[Any, ...] | None = None

    def _values(self) -> tuple[Any, ...]:
        if self._cache is None:
            self._cache = self._model.run(*self._at)
        return self._cache


class Runs(_View):
    """The runs of a paragraph, each a Run made when it is looked at."""

    __slots__ = ("_model", "_block", "_paragraph", "_count")

    def __init__(self, model: _native.Model, block: int, paragraph: int, count: int) -> None:
        self._model, self._block, self._paragraph, self._count = model, block, paragraph, count

    def __len__(self) -> int:
        return self._count

    @overload
    def __getitem__(self, index: int) -> Run: ...
    @overload
    def __getitem__(self, index: slice) -> list[Run]: ...
    def __getitem__(self, index: int | slice) -> Run | list[Run]:
        if isinstance(index, slice):
            return [self[i] for i in range(*index.indices(self._count))]
        i = range(self._count)[index]
        return Run(self._model, self._block, self._paragraph, i)


class Paragraph(_Fields):
    """One paragraph (or header or footer line), a read-only mapping of
    "align" ("left", "right", "centre"), "left_indent", "right_indent",
    "first_line_indent", "line_spacing", "left_margin", "right_margin"
    (twips), "tabs" (a list of TabStop) and "runs" (Runs).  Compares equal
    to a dict of the same."""

    __slots__ = ("_model", "_at", "_cache")
    _names = ("align", "left_indent", "right_indent", "first_line_indent", "line_spacing", "left_margin",
              "right_margin", "tabs", "runs")

    def __init__(self, model: _native.Model, block: int, index: int) -> None:
        self._model, self._at = model, (block, index)
        self._cache: tuple[Any, ...] | None = None

    def _values(self) -> tuple[Any, ...]:
        if self._cache is None:
            *fields, tabs, count = self._model.paragraph(*self._at)
            stops = [TabStop(position=position, kind="decimal" if kind == "decimal" else "ordinary")
                     for position, kind in tabs]
            self._cache = (*fields, stops, Runs(self._model, *self._at, count))
        return self._cache


class Paragraphs(_View):
    """A block of the document (header lines, footer lines or the body's
    paragraphs), each a Paragraph made when it is looked at; the document's
    model stays in the library, not in Python objects."""

    __slots__ = ("_model", "_block", "_count")

    def __init__(self, model: _native.Model, block: int) -> None:
        self._model, self._block, self._count = model, block, model.count(block)

    def __len__(self) -> int:
        return self._count

    @overload
    def __getitem__(self, index: int) -> Paragraph: ...
    @overload
    def __getitem__(self, index: slice) -> list[Paragraph]: ...
    def __getitem__(self, index: int | slice) -> Paragraph | list[Paragraph]:
        if isinstance(index, slice):
            return [self[i] for i in range(*index.indices(self._count))]
        return Paragraph(self._model, self._block, range(self._count)[index])


class Document(TypedDict):
    kind: str
    type_id: int
    warnings: list[str]
    header: Paragraphs
    footer: Paragraphs
    paragraphs: Paragraphs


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
    or bytes for odt, epub, pdf and docx), kind ("PFS: WRITE A", ...), type_id (1012..1017,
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


class _Format(_typing.NamedTuple):
    name: str              # canonical
    extension: str
    text: bool             # the output is UTF-8 text, else bytes
    wraps: bool            # width wraps it
    chooses_content: bool  # headers and commands can leave lines out


def _format(to: str) -> _Format:
    name, extension, text, wraps, chooses_content, refusal = _native.format(str(to))
    if refusal:
        raise UsageError(refusal)
    return _Format(name, extension, text, wraps, chooses_content)


def _check_choices(form: _Format, to: str, width: int | None, headers: bool, commands: bool | None) -> None:
    """Refuses, as pfsconv does, a choice that does nothing in the format."""
    if width is not None and (isinstance(width, bool) or not isinstance(width, int)):
        raise TypeError(f"width is a number of columns (int) or None, not {type(width).__name__}")
    if width and not form.wraps:
        raise UsageError(f"width={width} wraps text only, and to={to!r} ({form.name}) is not wrapped; "
                         "leave out width or give to='text'")
    for argument, kept, default in (("headers", headers, True), ("commands", commands, None)):
        if kept is not default and not form.chooses_content:
            raise UsageError(f"{argument}={kept} does nothing with to={to!r}: the {form.name} output records "
                             f"everything; leave out {argument}")


def _settings(to: str = "text", encoding: str = "cp437", width: int | None = None, headers: bool = True,
              commands: bool | None = None, module: ModulePath | None = None) -> list[tuple[str, str]]:
    settings = [("to", str(to)), ("encoding", str(encoding)), ("width", str(width or 0)),
                ("headers", "1" if headers else "0")]
    if commands is not None:
        settings.append(("commands", "1" if commands else "0"))
    if module is not None:
        settings.append(("module", os.fsdecode(module)))
    return settings


def _interruptible() -> bool:
    # Signals reach the main thread only: there Ctrl-C stops a conversion.
    return _threading.current_thread() is _threading.main_thread()


def format_name(to: str) -> str:
    """The canonical name of a format name convert takes: "md" gives
    "markdown".  UsageError for a name no format has."""
    return _format(to).name


def format_extension(to: str) -> str:
    """The extension pfsconv gives outputs of a format: "md" gives ".md",
    "json" ".jsonl".  UsageError for a name no format has."""
    return _format(to).extension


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
               headers: bool = True, commands: bool | None = None, *, name: str | None = None,
               module: ModulePath | None = None) -> Conversion:
    """Converts a document as convert does, answering a Conversion that
    also holds the kind, type id and warnings (no DocumentWarning is
    issued)."""
    form = _format(to)
    _check_choices(form, to, width, headers, commands)
    settings = _settings(to, encoding, width, headers, commands, module)
    status, message, kind, type_id, output, warnings, lost = _native.convert(
        _input(data_or_path, name), settings, _interruptible())
    _raise_unless_ok(status, message)
    return Conversion(output.decode("utf-8") if form.text else output, kind, type_id, warnings, lost)


def convert(data_or_path: DocumentInput, to: str = "text", encoding: str = "cp437", width: int | None = None,
            headers: bool = True, commands: bool | None = None, *, name: str | None = None,
            module: ModulePath | None = None) -> str | bytes:
    """Converts a document to a format pfsconv -t takes: str for text
    (txt), markdown (md), html (htm), json (jsonl) and fodt; bytes for odt
    and epub (their zipped packages), pdf and docx (written by
    LibreOffice).  encoding is the DOS code page, width wraps text at that
    many columns (None: one line per paragraph; text only), headers keeps
    header and footer lines and commands embedded-command text (None: as
    the format has it, which is left out of pdf and docx, the printed
    formats, and kept in the others); headers=False and any commands are
    refused for json, the trace, which records everything.  name is
    the document's name in messages and titles when it is given as bytes;
    module the path of libpfsfilter.so.  Strings holding a NUL character
    are refused (ValueError).  Ctrl-C stops a conversion on the main thread
    within a fraction of a second (KeyboardInterrupt)."""
    result = conversion(data_or_path, to, encoding, width, headers, commands, name=name, module=module)
    for warning in result.warnings:
        _warnings.warn(warning, DocumentWarning, stacklevel=2)
    return result.output


def read(data_or_path: DocumentInput, encoding: str = "cp437", *, name: str | None = None,
         module: ModulePath | None = None) -> Document:
    """The document model: a dict with "kind", "type_id", "warnings",
    "header" and "footer" (their lines) and "paragraphs" (the body).  The
    blocks are sequences (Paragraphs) whose items are made as they are
    looked at, from the model the library keeps, so that a large document
    costs little more in Python than in the library; they, their
    paragraphs and runs compare equal to lists and dicts of the same.
    Each paragraph is a mapping of "align" ("left", "right", "centre"),
    "left_indent", "right_indent", "first_line_indent", "line_spacing",
    "left_margin", "right_margin" (twips, 1/1440 inch; margins and tab
    positions from the page's left edge, indents from the left margin),
    "tabs" (dicts of "position" and "kind", "ordinary" or "decimal") and
    "runs" (mappings of "kind" — "text", "tab", "page break", "command",
    "typed space" —, "text" (embedded-command text stars included), "attributes" — a list of "bold", "italic",
    "underline", "superscript", "subscript" — and "size" in half points)."""
    settings = _settings(encoding=encoding, module=module)
    status, message, kind, type_id, model, warnings = _native.read(
        _input(data_or_path, name), settings, _interruptible())
    _raise_unless_ok(status, message)
    assert model is not None
    return {"kind": kind, "type_id": type_id, "warnings": warnings,
            "header": Paragraphs(model, _native.HEADER), "footer": Paragraphs(model, _native.FOOTER),
            "paragraphs": Paragraphs(model, _native.BODY)}


ImagePath = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


def _origin_value(value: str, kind: int) -> str | int | bool:
    if kind == _native.ORIGIN_NUMBER:
        return int(value)
    if kind == _native.ORIGIN_BOOLEAN:
        return value == "true"
    return value


class ImageEntry:
    """One file of a disk image or archive (or a part of it that could not
    be walked), as Image yields it: path (str, the archives inside the
    image, then folders and the file's name, "/" between; bytes that are
    no UTF-8 kept as os.fsdecode keeps them), deleted, name_guessed (a
    deleted FAT short name whose first letter is lost, shown as "_"),
    carved_offset (a carved document's first byte in the image, else
    None), size (the bytes that can be read), kind ("PFS: WRITE A", ...,
    or None for a file that is no document and for a problem), type_id,
    problem (for a part that could not be walked: "image-truncated",
    "image-damaged", ...; else None), message (the problem's,
    naming the image and what to do) and origin (a dict of where it lies,
    as the outputs that record their provenance name it:
    "source-container", "source-file-system", "source-partition",
    "source-path", "source-address", "source-modified", ...).  It can be
    converted while it is the image's current entry: until the next one
    is taken."""

    __slots__ = ("_image", "_sequence", "_status", "path", "deleted", "name_guessed", "carved_offset", "size",
                 "kind", "type_id", "problem", "message", "origin")

    path: str
    deleted: bool
    name_guessed: bool
    carved_offset: int | None
    size: int
    kind: str | None
    type_id: int
    problem: str | None
    message: str
    origin: dict[str, str | int | bool]

    def __init__(self, image: _native.Image, facts: tuple[Any, ...]) -> None:
        (self._sequence, self._status, self.message, problem, path, self.deleted, self.name_guessed, carved,
         offset, self.size, kind, self.type_id, origin) = facts
        self._image = image
        self.path = os.fsdecode(path)
        self.carved_offset = offset if carved else None
        self.kind = kind or None
        self.problem = problem or None
        self.origin = {name: _origin_value(value, kind) for name, value, kind in origin}

    def conversion(self, to: str = "text", encoding: str = "cp437", width: int | None = None,
                   headers: bool = True, commands: bool | None = None, *,
                   module: ModulePath | None = None) -> Conversion:
        """Converts the entry as pfsfilter.conversion converts a file, its
        outputs recording where it lay.  UsageError once the walk has gone
        past it, or for a part that could not be walked."""
        form = _format(to)
        _check_choices(form, to, width, headers, commands)
        settings = _settings(to, encoding, width, headers, commands, module)
        status, message, kind, type_id, output, warnings, lost = self._image.convert(
            self._sequence, settings, _interruptible())
        _raise_unless_ok(status, message)
        return Conversion(output.decode("utf-8") if form.text else output, kind, type_id, warnings, lost)

    def convert(self, to: str = "text", encoding: str = "cp437", width: int | None = None, headers: bool = True,
                commands: bool | None = None, *, module: ModulePath | None = None) -> str | bytes:
        """Converts the entry as pfsfilter.convert converts a file, with the
        same options, answers, exceptions and warnings; its outputs record
        where it lay (HTML's meta, ODF's meta.xml, EPUB's package, the
        trace's opening record)."""
        result = self.conversion(to, encoding, width, headers, commands, module=module)
        for warning in result.warnings:
            _warnings.warn(warning, DocumentWarning, stacklevel=2)
        return result.output

    def __repr__(self) -> str:
        return (f"ImageEntry(path={self.path!r}, kind={self.kind!r}, deleted={self.deleted}, "
                f"carved_offset={self.carved_offset}, problem={self.problem!r})")


class Image:
    """The files of a disk image or archive, walked once in the image's
    order (see image()); an iterator of ImageEntry and a context manager
    whose end (or close()) ends the walk."""

    __slots__ = ("_native",)

    def __init__(self, native: _native.Image) -> None:
        self._native = native

    def __iter__(self) -> Image:
        return self

    def __next__(self) -> ImageEntry:
        facts = self._native.next()
        if facts is None:
            raise StopIteration
        return ImageEntry(self._native, facts)

    def close(self) -> None:
        """Ends the walk where it stands; no entry converts after it."""
        self._native.close()

    def __enter__(self) -> Image:
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()


def image(path: ImagePath, deleted: bool = True, carve: Literal["unallocated", "all"] | None = None) -> Image:
    """Opens a disk image (raw and split raw, E01, VMDK, VHD; FAT, NTFS,
    ext, ISO 9660 and HFS file systems, with their partition tables) or an
    archive (zip, LHA, CAB, 7-Zip, RAR, tar, cpio, ISO 9660), archives
    inside it included, read-only, and yields its files as ImageEntry, in
    one walk:

        with pfsfilter.image("floppy.img") as files:
            for entry in files:
                if entry.kind:
                    text = entry.convert("text")

    deleted=False leaves out files whose entries are marked deleted;
    carve="unallocated" also finds documents by their signatures in the
    space no file holds, carve="all" in the whole image.  An entry converts
    until the next is taken.  NotADocumentError for a file that is no image
    or archive, InputOutputError for one that cannot be read (or a build
    that reads none), UsageError for a carve it does not know."""
    settings = [("deleted", "1" if deleted else "0"), ("carve", "none" if carve is None else str(carve))]
    opened = _native.Image(os.fsencode(path), settings)
    _raise_unless_ok(opened.status(), opened.message())
    return Image(opened)
