"""Running the Windows programs under Wine for the tests of this folder."""
import os
import subprocess

# Wine hands a program its arguments decoded from the Unix locale.
ENV = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")


def windows_path(path):
    """The path as Wine's Z: drive shows the Linux file system."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def keep_server():
    """Starts the prefix's wineserver, or keeps the running one, for 30
    seconds after the last program ends, so that each program starts in a
    tenth of a second instead of starting a server of its own.  The server
    and the system's background programs (services.exe and the like) are
    started here, apart from any output pipe: started by a program whose
    output is captured, they would hold its pipes open until they exit,
    and every capture would wait for them."""
    quiet = dict(env=ENV, check=False, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-p30"], **quiet)
    subprocess.run(["wine", "cmd", "/c", "exit"], **quiet)


def run(command, cwd=None, stdin=None):
    """A Windows program and its arguments run under wine, output captured
    (standard input from the open file stdin, when given)."""
    return subprocess.run(["wine"] + command, cwd=cwd, capture_output=True, env=ENV, stdin=stdin)
