// The office session: PDF and DOCX are written by LibreOffice from the
// ODT, by default one LibreOffice started for each document.  A process
// that converts one document after another (a batch worker) keeps one
// running instead.
#pragma once

#include "pfshost/export.h"
#include "pfshost/format.h"

namespace pfshost {

// Whether LibreOffice writes format (from the ODT): Pdf and Docx.  A
// conversion into such a format runs LibreOffice in a process of its own,
// which needs more address space than the conversion itself.
PFSHOST_API bool WrittenByOffice(Format format);

// Starts one LibreOffice for the rest of this process's life, through a
// Python-UNO helper (Debian's /usr/bin/python3 with python3-uno), for every
// PDF and DOCX this process writes afterwards.  Where the helper cannot
// start, each document starts its own LibreOffice as before.  The helper
// and its LibreOffice end when this process ends, however it ends.  Does
// nothing in a build without LibreOffice's formats.
PFSHOST_API void KeepOfficeRunning();

// Kills, at once, the LibreOffice that this process started for the
// document it is converting (not the one KeepOfficeRunning keeps, which
// ends with the process by itself); safe to call from a signal handler.
// Its folder is removed once this process is gone, however it ends.
PFSHOST_API void StopOffice() noexcept;

// Removes the private folders of LibreOffice in the temporary folder whose
// owners died before they could (a batch's workers, stopped at once), and
// none that is in use.  Each conversion into PDF or DOCX does it too
// before it makes its own.
PFSHOST_API void RemoveLeftOfficeFolders();

}  // namespace pfshost
