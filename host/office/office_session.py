"""One LibreOffice for the life of a pfsconv batch worker.

Started by the worker (host/office/office_session.cpp) with Debian's /usr/bin/python3,
which has LibreOffice's Python-UNO: starts soffice.bin headless in the
private profile given, connects to it over a private pipe and then, for
each request line on standard input, "FORMAT<TAB>INPUT.odt<TAB>OUTPUT",
loads the ODT hidden, stores it with the format's export filter and answers
"ok" or "error<TAB>why" on standard output.  When standard input ends, or
the worker is gone, LibreOffice is stopped and the private folder removed.

python3 office_session.py FOLDER"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

import uno
from com.sun.star.beans import PropertyValue

STARTUP_SECONDS = 60
RESTART = 81
EXPORTS = {   # format: (export filter, its options)
    "pdf": ("writer_pdf_Export", (("SelectPdfVersion", 2),)),
    "docx": ("MS Word 2007 XML", ()),
}


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def die_with_parent():
    """In the child: killed when this helper ends, however it ends."""
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)   # PR_SET_PDEATHSIG


def main():
    folder = sys.argv[1]
    office = None
    # A terminal's Ctrl-C reaches the whole process group: the worker
    # decides when this helper ends (it ends with the worker), and its
    # LibreOffice runs in a session of its own, out of the terminal's reach.
    for sig in (signal.SIGINT, signal.SIGHUP, signal.SIGQUIT):
        signal.signal(sig, signal.SIG_IGN)

    stopping = threading.Lock()

    def stop(status):
        # Once, from whichever thread comes first; the other waits for the end.
        stopping.acquire()
        if office is not None and office.poll() is None:
            # LibreOffice leads a session of its own: its helpers go with it.
            try:
                os.killpg(office.pid, signal.SIGKILL)
            except OSError:
                pass   # gone already
            office.wait()
        # What LibreOffice's last moments wrote may come after a first try.
        for _ in range(50):
            shutil.rmtree(folder, ignore_errors=True)
            if not os.path.exists(folder):
                break
            time.sleep(0.1)
        os._exit(status)

    # The worker may be killed (a document past its time limit): then this
    # helper and its LibreOffice go too.
    parent = os.getppid()

    def watch_parent():
        while os.getppid() == parent:
            time.sleep(0.5)
        stop(0)

    threading.Thread(target=watch_parent, daemon=True).start()

    program = os.path.dirname(os.path.realpath(shutil.which("soffice") or "/usr/bin/soffice"))
    pipe = "pfsconv-%d" % os.getpid()
    argv = [os.path.join(program, "soffice.bin"), "--headless", "--invisible", "--norestore", "--nologo",
            "--nolockcheck", "--nodefault",
            "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.join(folder, "profile")),
            "--accept=pipe,name=%s;urp;" % pipe]

    def start():
        """Starts LibreOffice as the one stop() stops: never while stop()
        runs, so that none starts after the folder is removed and writes
        its profile there again."""
        nonlocal office
        with stopping:
            office = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, preexec_fn=die_with_parent,
                                      start_new_session=True)

    def connect(poll, again):
        """LibreOffice's desktop, once it answers on its pipe."""
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + STARTUP_SECONDS
        while True:
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                return ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
            except Exception:
                # A new profile makes LibreOffice ask to be started again (81).
                if poll() == RESTART:
                    again()
                elif poll() is not None or time.monotonic() > deadline:
                    print("error\tLibreOffice did not start", flush=True)
                    stop(1)
                time.sleep(0.1)

    # However this ends (standard input closed, an answer that cannot be
    # written because the worker is gone, even while LibreOffice starts),
    # LibreOffice stops and the folder goes.
    try:
        start()
        desktop = connect(lambda: office.poll(), start)
        print("ready", flush=True)
        serve(desktop)
        desktop.terminate()
    finally:
        stop(0)


def serve(desktop):
    """Answers each request line until standard input ends."""
    for line in sys.stdin:
        fmt, source, target = line.rstrip("\n").split("\t")
        try:
            export, options = EXPORTS[fmt]
            doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(source), "_blank", 0,
                                               (prop("Hidden", True),))
            try:
                store = [prop("FilterName", export)]
                if options:
                    store.append(prop("FilterData", uno.Any("[]com.sun.star.beans.PropertyValue",
                                                            tuple(prop(k, v) for k, v in options))))
                doc.storeToURL(uno.systemPathToFileUrl(target), tuple(store))
            finally:
                doc.close(True)
            answer = "ok"
        except Exception as e:
            answer = "error\t%s" % str(e).replace("\n", " ").replace("\t", " ")
        print(answer, flush=True)


if __name__ == "__main__":
    main()
