"""The LibreOffice type and filter each of the seven kinds of document is
registered under, by the kind's name as the filter module names it (what the
host library answers).

build_oxt.py writes the extension's configuration from this table joined
with the host library's table of kinds (their MIME types and names, from
the build's kinds.json), and refuses a kind either table lacks; the
detection service answers the type of the kind the host library names."""

# The kind's name: (LibreOffice type name, LibreOffice filter name), in the
# order the configuration lists them.  A filter's name must not hold a
# colon: LibreOffice reads what follows one as the filter's options, and
# finds no filter.
LIBREOFFICE_NAMES = {
    "PFS: WRITE A": ("pfsfilter_PFS_Write_A", "pfsfilter PFS WRITE A"),
    "PFS: WRITE B": ("pfsfilter_PFS_Write_B", "pfsfilter PFS WRITE B"),
    "Professional Write 1": ("pfsfilter_Professional_Write_1", "pfsfilter Professional Write 1"),
    "Professional Write 2": ("pfsfilter_Professional_Write_2", "pfsfilter Professional Write 2"),
    "IBM Writing Assistant": ("pfsfilter_IBM_Writing_Assistant", "pfsfilter IBM Writing Assistant"),
    "PFS: First Choice 2.0": ("pfsfilter_First_Choice_2", "pfsfilter PFS First Choice 2.0"),
    "PFS: First Choice 3.0": ("pfsfilter_First_Choice_3", "pfsfilter PFS First Choice 3.0"),
}

# The services the extension implements.
DETECTION_SERVICE = "org.pfsfilter.libreoffice.TypeDetection"
IMPORT_SERVICE = "org.pfsfilter.libreoffice.ImportFilter"

# The file-name extensions these documents are usually found with; any other
# name (none at all included) is still detected by content.
EXTENSIONS = ("doc", "pfs", "*")


def type_of_kind(kind):
    """The LibreOffice type name of a kind, or "" when the kind is not one of ours."""
    return LIBREOFFICE_NAMES.get(kind, ("", ""))[0]
