"""The host library's C interface (pfshost/pfshost.h) through ctypes.

The extension reads documents only through libpfshost and the filter module
libpfsfilter, both shipped in the extension's lib/ folder: identification
from the first bytes, conversion to flat ODT for Writer's own import."""
import ctypes
import os

OK = 0
NOT_A_DOCUMENT = 1

_c_result_p = ctypes.c_void_p
_c_options_p = ctypes.c_void_p


class Result:
    """What one call answered: the status, pfsconv's message, the kind, the
    converted bytes and the warnings."""

    def __init__(self, status, message="", kind="", data=b"", warnings=()):
        self.status = status
        self.message = message
        self.kind = kind
        self.data = data
        self.warnings = list(warnings)


class Host:
    """libpfshost.so and libpfsfilter.so from one folder."""

    def __init__(self, libdir):
        self.module = os.path.join(libdir, "libpfsfilter.so")
        lib = ctypes.CDLL(os.path.join(libdir, "libpfshost.so.1"))
        self._lib = lib
        lib.pfshost_options_new.restype = _c_options_p
        lib.pfshost_options_new.argtypes = []
        lib.pfshost_options_free.restype = None
        lib.pfshost_options_free.argtypes = [_c_options_p]
        lib.pfshost_options_set.restype = ctypes.c_int
        lib.pfshost_options_set.argtypes = [_c_options_p, ctypes.c_char_p, ctypes.c_char_p]
        lib.pfshost_identify_bytes.restype = ctypes.c_int
        lib.pfshost_identify_bytes.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p,
                                               ctypes.POINTER(_c_result_p)]
        lib.pfshost_convert_bytes.restype = ctypes.c_int
        lib.pfshost_convert_bytes.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, _c_options_p,
                                              ctypes.POINTER(_c_result_p)]
        lib.pfshost_result_status.restype = ctypes.c_int
        lib.pfshost_result_status.argtypes = [_c_result_p]
        for name in ("pfshost_result_message", "pfshost_result_kind"):
            getattr(lib, name).restype = ctypes.c_char_p
            getattr(lib, name).argtypes = [_c_result_p]
        lib.pfshost_result_data.restype = ctypes.c_void_p
        lib.pfshost_result_data.argtypes = [_c_result_p, ctypes.POINTER(ctypes.c_size_t)]
        lib.pfshost_result_warning_count.restype = ctypes.c_size_t
        lib.pfshost_result_warning_count.argtypes = [_c_result_p]
        lib.pfshost_result_warning.restype = ctypes.c_char_p
        lib.pfshost_result_warning.argtypes = [_c_result_p, ctypes.c_size_t]
        lib.pfshost_result_free.restype = None
        lib.pfshost_result_free.argtypes = [_c_result_p]

    def _take(self, status, handle):
        """The Result of a call, the host's result freed."""
        lib = self._lib
        if not handle:
            return Result(status, "the host library answered no result (out of memory?)")
        try:
            size = ctypes.c_size_t(0)
            address = lib.pfshost_result_data(handle, ctypes.byref(size))
            data = ctypes.string_at(address, size.value) if address and size.value else b""
            warnings = [lib.pfshost_result_warning(handle, i).decode("utf-8", "replace")
                        for i in range(lib.pfshost_result_warning_count(handle))]
            return Result(lib.pfshost_result_status(handle),
                          (lib.pfshost_result_message(handle) or b"").decode("utf-8", "replace"),
                          (lib.pfshost_result_kind(handle) or b"").decode("utf-8", "replace"),
                          data, warnings)
        finally:
            lib.pfshost_result_free(handle)

    def identify(self, data, name):
        """The kind of the document whose first bytes are data ("" when none)."""
        handle = _c_result_p()
        status = self._lib.pfshost_identify_bytes(data, len(data), _name(name), ctypes.byref(handle))
        return self._take(status, handle)

    def convert(self, data, name, to):
        """The whole document in data converted to the format to ("fodt", ...)."""
        lib = self._lib
        options = lib.pfshost_options_new()
        if not options:
            return Result(3, "the host library could not make its options (out of memory?)")
        try:
            for key, value in (("to", to), ("module", self.module)):
                status = lib.pfshost_options_set(options, key.encode(), os.fsencode(value))
                if status != OK:
                    return Result(status, "the host library refused the option %s=%s" % (key, value))
            handle = _c_result_p()
            status = lib.pfshost_convert_bytes(data, len(data), _name(name), options, ctypes.byref(handle))
            return self._take(status, handle)
        finally:
            lib.pfshost_options_free(options)


def _name(name):
    return os.fsencode(name) if name else None
