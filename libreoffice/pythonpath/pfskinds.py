"""The seven kinds of document, as the filter module names them, with the
MIME type and the LibreOffice type and filter each is registered under.

One table for the extension's configuration (written at build time by
build_oxt.py) and for the detection service, which answers the type of the
kind the host library names."""

# (kind, MIME type, LibreOffice type name, LibreOffice filter name).  A
# filter's name must not hold a colon: LibreOffice reads what follows one as
# the filter's options, and finds no filter.
KINDS = (
    ("PFS: WRITE A", "application/x-pfs-write-a", "pfsfilter_PFS_Write_A", "pfsfilter PFS WRITE A"),
    ("PFS: WRITE B", "application/x-pfs-write-b", "pfsfilter_PFS_Write_B", "pfsfilter PFS WRITE B"),
    ("Professional Write 1", "application/x-professional-write-1", "pfsfilter_Professional_Write_1",
     "pfsfilter Professional Write 1"),
    ("Professional Write 2", "application/x-professional-write-2", "pfsfilter_Professional_Write_2",
     "pfsfilter Professional Write 2"),
    ("IBM Writing Assistant", "application/x-ibm-writing-assistant", "pfsfilter_IBM_Writing_Assistant",
     "pfsfilter IBM Writing Assistant"),
    ("PFS: First Choice 2.0", "application/x-first-choice-2", "pfsfilter_First_Choice_2",
     "pfsfilter PFS First Choice 2.0"),
    ("PFS: First Choice 3.0", "application/x-first-choice-3", "pfsfilter_First_Choice_3",
     "pfsfilter PFS First Choice 3.0"),
)

# The services the extension implements.
DETECTION_SERVICE = "org.pfsfilter.libreoffice.TypeDetection"
IMPORT_SERVICE = "org.pfsfilter.libreoffice.ImportFilter"

# The file-name extensions these documents are usually found with; any other
# name (none at all included) is still detected by content.
EXTENSIONS = ("doc", "pfs", "*")


def type_of_kind(kind):
    """The LibreOffice type name of a kind, or "" when the kind is not one of ours."""
    for k, _, type_name, _ in KINDS:
        if k == kind:
            return type_name
    return ""
