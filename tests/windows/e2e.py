#!/usr/bin/env python3
"""End-to-end cases of the Windows build under wine.

The viewer runs under wine, started by the console probe's holder so that
its console can be read during the run and after it ends, by one of two
routes: in a tmux window of its own (a private tmux server), wine's console
drawn on the terminal; or in a real console window (`wineconsole`) on an X
display, whose buffer is taller than its window, as conhost's are. The
console window's keys are put into its input by the probe. The console is read by the probe
(glyph, attribute byte and cursor of every cell), never from tmux's picture
of it. The POSIX build runs in a second tmux window, in 24-bit colour, as
the reference: its cells are read back into bytes and attributes.

Usage: e2e.py CASE ROUTE WINE GLANCER_EXE PROBE_EXE POSIX_GLANCER SAMPLE
ROUTE is tmux or console. The console route uses the X display in DISPLAY,
or starts Xvfb for the case; with GLANCER_E2E_SCREENSHOTS set to a folder,
it saves pictures of the display there.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

ROWS, COLUMNS = 25, 80
# How long one wait for the viewer may take: on two cores that other work
# keeps busy, a first screen under wine has been seen to take over half a
# minute to show.
WAIT_SECONDS = 60
# How long the viewer must rest, every thread asleep and nothing read or
# written (each request to the wine server is both), to count as waiting
# for a key.
REST_SECONDS = 0.1
# How long a probe that found no process of the image to attach to (its
# exit 2, nothing read or written) is run again: on a busy machine wine may
# not list for a moment a process that runs.
ATTACH_SECONDS = 5
# How many times a holder is started, when it finds no console of its own
# or does not run at all: under load wine has at times started one on a
# terminal without the console it makes there, and at times a console
# window without the program in it.
START_ATTEMPTS = 3
# How long a holder may take to run at all before its start counts as lost.
HOLDER_SECONDS = 10

# The glyphs of the PC character set that Python's cp437 codec gives as
# control characters: 0x01-0x1F and 0x7F.
CONTROL_GLYPHS = ("☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼", "⌂")

# The PC's sixteen colours as the POSIX build sends them in 24-bit colour.
VGA_PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]


def glyph(byte, codec="cp437"):
    """The glyph the PC shows for a byte in a code page; 0x00 as a blank.
    Every page keeps the pictures of 0x01-0x1F and 0x7F."""
    if byte == 0:
        return " "
    if byte < 0x20:
        return CONTROL_GLYPHS[0][byte - 1]
    if byte == 0x7F:
        return CONTROL_GLYPHS[1]
    return bytes([byte]).decode(codec)


def bytes_of_glyphs(codec):
    """The byte of each glyph of a code page."""
    return {glyph(b, codec): b for b in range(1, 256)}


class Failure(Exception):
    pass


# The name of the environment variable that marks a case's processes.
RUN_MARK = "GLANCER_E2E_RUN"
# Wine's own processes, which one case may start and every later case of
# the same wine prefix shares: the wine server, the desktop and the
# services. They end with the wine prefix, not with the case.
WINE_SHARED = ("wineserver", "explorer.exe", "services.exe", "winedevice.exe", "plugplay.exe",
               "svchost.exe", "rpcss.exe")


def marked_processes(folder):
    """(process id, command line) of the live processes, this one aside,
    whose environment marks them as the case's of this folder, wine's
    shared processes aside."""
    mark = ("%s=%s" % (RUN_MARK, folder)).encode()
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % name, "rb") as f:
                environment = f.read().split(b"\0")
            with open("/proc/%s/cmdline" % name, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue  # ended meanwhile, or not ours to read
        image = re.split(r"[\\/]", command.split(" ")[0])[-1].lower() if command else ""
        if mark in environment and image not in WINE_SHARED and \
                not image.startswith("wineserver"):
            found.append((int(name), command))
    return found


# The console route's console: a buffer this tall, taller than its window.
CONSOLE_BUFFER_ROWS = 300

# tmux's key names and the bytes the walk sends, as the console's virtual
# keys and characters for the console route.
CONSOLE_KEYS = {
    "Down": (0x28, 0), "Up": (0x26, 0), "NPage": (0x22, 0), "PPage": (0x21, 0),
    "Left": (0x25, 0), "Right": (0x27, 0), "\x1b[F": (0x23, 0), "\x1b[H": (0x24, 0),
    "Escape": (0x1B, 0x1B), "C-c": (0x43, 0x03),
}


class Run:
    """Tools and a temporary folder shared by the case."""

    def __init__(self, route, args):
        self.route = route
        self.wine, glancer, probe, self.posix, self.sample = args
        self.folder = tempfile.mkdtemp(prefix="glancer-e2e-")
        # Images of their own, so that the probe finds this case's processes.
        self.glancer = os.path.join(self.folder, "glancer.exe")
        self.probe = probe
        self.holder = os.path.join(self.folder, "holder.exe")
        shutil.copy(glancer, self.glancer)
        shutil.copy(probe, self.holder)
        self.socket = "glancer-win-%d" % os.getpid()
        # The display's code page of both builds, as GLANCER_CODEPAGE names
        # it, and the codec that reads their cells back.
        self.code_page, self.codec = "437", "cp437"
        self.consoles = []  # the console route's wineconsoles
        self.starts = 0  # viewers started
        # The last look into the console: the probe's exit code, what it
        # wrote, and how long ago, for the report of a failure.
        self.last_look = None
        self.last_probe = None  # the last probe's arguments, exit code and error
        self.xvfb = None  # an X server of the case's own
        self.display = os.environ.get("DISPLAY", "")
        # Every process the case starts, and every one they start in turn
        # (wine hands the environment down), carries the case's folder in
        # its environment: the end of the case finds them all by it.
        os.environ[RUN_MARK] = self.folder
        self.tmux(["new-session", "-d", "-x", str(COLUMNS), "-y", str(ROWS), "-s", "idle",
                   "sleep 600"])
        # A window whose program has ended stays, with what it showed last
        # and its exit status, for the report of a failure.
        self.tmux(["set-option", "-g", "remain-on-exit", "on"])
        if route == "console" and not self.display:
            self.start_xvfb()

    def tmux(self, args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + args,
                              check=check, capture_output=True, text=True).stdout

    def start_xvfb(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                      "1280x1024x24", "-nolisten", "tcp"], pass_fds=[write],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            self.display = ":" + numbers.readline().strip()

    def report(self):
        """What the case saw last, for a failure: the last look into the
        console, the viewer's and the holder's processes, the holder's
        records, and the terminal of the tmux route."""
        lines = ["the case's folder, kept: " + self.folder]
        if self.last_look is None:
            lines.append("no look into the console was made")
        else:
            code, text, when = self.last_look
            lines.append("last look (%.1f s ago): probe exit %d, %d bytes" % (
                time.monotonic() - when, code, len(text)))
            if complete(text):
                header, rows = parse_probe(text)
                lines += ["  %s %s" % (name, " ".join(words)) for name, words in header.items()]
                lines += ["  |%s|" % row_text(row, self.codec) for row in rows]
            else:
                lines += ["  (not all there) " + line for line in text.splitlines()[:30]]
        if self.last_probe is not None:
            lines.append("last probe: %s, exit %d, said %r" % self.last_probe)
        for name, image in (("viewer", self.glancer), ("holder", self.holder)):
            lines.append("%s %s: %s" % (name, os.path.basename(image),
                                        process_report(program_process(image))))
        for record in ("state", "exit"):
            try:
                with open(self.path(record)) as f:
                    text = f.read()
                lines.append("holder's %s record: %d bytes%s" % (
                    record, len(text), ", " + text.strip() if record == "exit" else ""))
            except FileNotFoundError:
                lines.append("holder's %s record: none" % record)
        lines.append("the case's processes:")
        lines += ["  %d %s" % found for found in marked_processes(self.folder)]
        if self.route == "tmux":
            lines.append("the tmux window of the Windows build (dead, status): %s" % self.tmux(
                ["list-panes", "-t", "win", "-F", "#{pane_dead} #{pane_dead_status}"],
                check=False).strip())
            shown = self.tmux(["capture-pane", "-p", "-t", "win"], check=False)
            lines += ["  |%s|" % line for line in shown.split("\n")[:ROWS]]
        return "\n".join(lines)

    def close(self, keep=False):
        """Ends every process the case started, passed or failed; gives the
        command lines of those that would not end. keep keeps the case's
        folder, for a look at it after a failure."""
        for console in self.consoles:
            end_group(console)
        if self.xvfb is not None:
            self.xvfb.kill()
            self.xvfb.wait()
        self.tmux(["kill-server"], check=False)
        # The holders, viewers and console hosts that wine started are in
        # sessions of their own, out of reach of the process groups above.
        left = []
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            left = marked_processes(self.folder)
            if not left:
                break
            for pid, _ in left:
                kill_quietly(pid)
            time.sleep(0.1)
        try:
            with open(self.path("exit")) as f:
                record = f.read().strip()
            if len(record.split()) > 1:
                print("the holder's exit record: " + record, file=sys.stderr)
        except FileNotFoundError:
            pass
        if not keep:
            shutil.rmtree(self.folder, ignore_errors=True)
        return [command for _, command in left]

    def screenshot(self, name):
        """A picture of the X display, where pictures are asked for."""
        folder = os.environ.get("GLANCER_E2E_SCREENSHOTS")
        if folder and self.route == "console":
            subprocess.run(["import", "-display", self.display, "-window", "root",
                            os.path.join(folder, name + ".png")], check=False)

    # ---- the Windows build ----

    def start_windows(self, arguments, hold=(), cwd=None):
        """Starts the viewer, in the folder cwd if given; hold are the
        holder's options (the console's size, the user's lines)."""
        self.starts += 1
        if self.starts > 1:
            # A holder of its own image for each, read by the probe apart.
            self.holder = self.path("holder%d.exe" % self.starts)
            shutil.copy(self.probe, self.holder)
            for record in ("exit", "state"):
                if os.path.exists(self.path(record)):
                    os.remove(self.path(record))
            if self.route == "tmux":
                self.tmux(["kill-window", "-t", "win"], check=False)
        if self.route == "console":
            hold = ["--buffer", str(CONSOLE_BUFFER_ROWS)] + list(hold)
        for attempt in range(START_ATTEMPTS):
            if attempt > 0:
                print("the holder %s: started again" % why, file=sys.stderr)
                self.end_holder()
                # A new image, so that a holder of the last try that starts
                # late is not taken for this one.
                self.holder = self.path("holder%d-%d.exe" % (self.starts, attempt))
                shutil.copy(self.probe, self.holder)
                if os.path.exists(self.path("state")):
                    os.remove(self.path("state"))
            command = [self.wine, self.holder, "--hold"] + list(hold) + [
                self.path("state"), self.path("exit"), self.glancer] + arguments
            self.start_holder(command, cwd)
            why = self.wait_holder()
            if why is None:
                return
        raise Failure("the holder %s, %d times" % (why, START_ATTEMPTS))

    def wait_holder(self):
        """Waits for the holder's record of the console it found: None once
        it is there, else what went wrong (no console of its own, or no
        holder running after HOLDER_SECONDS)."""
        started = time.monotonic()
        while True:
            state = self.holder_state()
            if state == "found":
                return None
            if state == "no console":
                return "had " + self.state_record().strip()
            waited = time.monotonic() - started
            if waited > HOLDER_SECONDS and program_process(self.holder) is None:
                return "did not start in %d s" % HOLDER_SECONDS
            if waited > WAIT_SECONDS:
                return "wrote no record in %d s" % WAIT_SECONDS
            time.sleep(0.1)

    def end_holder(self):
        """Ends a holder's start that went wrong: its window, or its console
        window's processes, and the holder if it runs."""
        if self.route == "tmux":
            self.tmux(["kill-window", "-t", "win"], check=False)
        else:
            end_group(self.consoles.pop())
        pid = program_process(self.holder)
        if pid is not None:
            kill_quietly(pid)

    def start_holder(self, command, cwd):
        if self.route == "console":
            command = [os.path.join(os.path.dirname(self.wine), "wineconsole")] + command[1:]
            self.consoles.append(subprocess.Popen(
                command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, start_new_session=True, cwd=cwd,
                env=dict(os.environ, WINEDEBUG="-all", LANG="C.UTF-8", DISPLAY=self.display,
                         GLANCER_CODEPAGE=self.code_page)))
            return
        # wine reads the command line's bytes in the locale's encoding.
        self.tmux(["new-window", "-d", "-t", "idle", "-n", "win", "-c", cwd or os.getcwd(),
                   "-e", "WINEDEBUG=-all", "-e", "LANG=C.UTF-8",
                   "-e", "GLANCER_CODEPAGE=" + self.code_page,
                   " ".join(quote(word) for word in command)])

    def state_record(self):
        """The holder's record of the console it found, as far as it is
        written; None before it is there."""
        try:
            with open(self.path("state")) as f:
                return f.read()
        except FileNotFoundError:
            return None

    def holder_state(self):
        """"found" once the holder has written all of its console as it
        found it, "no console" when it found none, else None."""
        text = self.state_record()
        if text is None:
            return None
        if complete(text):
            return "found"
        return "no console" if text.startswith("no console") and text.endswith("\n") else None

    def path(self, name):
        return os.path.join(self.folder, name)

    def probe_run(self, arguments, output=subprocess.DEVNULL):
        """Runs the probe; keeps its arguments, exit code and what it said
        on its standard error, for the report of a failure."""
        with open(self.path("probe-error"), "w+") as error:
            code = subprocess.run([self.wine, self.probe] + arguments, stdout=output,
                                  stderr=error, stdin=subprocess.DEVNULL,
                                  env=dict(os.environ, WINEDEBUG="-all",
                                           GLANCER_CODEPAGE=self.code_page)).returncode
            error.seek(0)
            self.last_probe = (arguments, code, error.read().strip())
        return code

    def probe_attached(self, arguments, output=subprocess.DEVNULL):
        """A probe that attaches to a console, run again while it finds no
        process to attach to, for up to ATTACH_SECONDS."""
        deadline = time.monotonic() + ATTACH_SECONDS
        while True:
            if output is not subprocess.DEVNULL:
                output.seek(0)
                output.truncate()
            code = self.probe_run(arguments, output)
            if code != 2 or time.monotonic() > deadline:
                return code
            time.sleep(REST_SECONDS)

    def windows_console(self, image=None):
        """The console as the probe reads it: (header lines, rows of cells),
        None when it cannot be read. A picture that is not all there, the
        probe's exit 0 aside, is taken again, for up to ATTACH_SECONDS: under
        load wine has at times left the probe's output empty."""
        deadline = time.monotonic() + ATTACH_SECONDS
        while True:
            # Into a file, not a pipe: a helper process that wine starts may
            # hold a pipe open for seconds after the probe has ended.
            with open(self.path("console"), "w+") as output:
                code = self.probe_attached([image or self.holder], output)
                output.seek(0)
                text = output.read()
            self.last_look = (code, text, time.monotonic())
            if code != 0:
                return None
            if complete(text):
                return parse_probe(text)
            print("the probe's picture was not all there (%d bytes): taken again" % len(text),
                  file=sys.stderr)
            if time.monotonic() > deadline:
                return None
            time.sleep(REST_SECONDS)

    def resize(self, columns, rows):
        """Resizes the console from inside: wine's console does not follow
        the terminal's size."""
        expect(self.probe_run(["--resize", self.holder, str(columns), str(rows)]) == 0,
               "the console could not be resized")

    def viewer_activity(self):
        """The viewer's activity() so far; None when it does not run."""
        pid = program_process(self.glancer)
        return activity(pid) if pid is not None else None

    def windows_exit(self):
        try:
            with open(self.path("exit")) as f:
                words = f.read().split()
            return int(words[0]) if words else None
        except FileNotFoundError:
            return None

    def found_state(self):
        """The console as the holder found it, once it has written it all."""
        def written():
            text = self.state_record()
            return text if text is not None and complete(text) else None
        return parse_probe(wait_for("the holder's record", written))

    # ---- the POSIX build ----

    def start_posix(self, arguments, cwd=None):
        self.tmux(["new-window", "-d", "-t", "idle", "-n", "posix", "-c", cwd or os.getcwd(),
                   "-e", "COLORTERM=truecolor",
                   "-e", "GLANCER_CODEPAGE=" + self.code_page,
                   " ".join(quote(word) for word in [self.posix] + arguments) + "; sleep 600"])

    def posix_screen(self):
        text = self.tmux(["capture-pane", "-p", "-e", "-N", "-t", "posix"])
        return parse_tmux(text, self.codec)

    def keys(self, window, key):
        """One key to a window: a tmux key name, or literal bytes; in the
        console route's window, the key's records put into its input."""
        if window == "win" and self.route == "console":
            virtual_key, character = CONSOLE_KEYS.get(key, (ord(key[0]), ord(key[0])))
            expect(self.probe_attached(["--key", self.glancer, "%x" % virtual_key,
                                        "%x" % character]) == 0, "no key for the console")
        elif key.startswith("\x1b"):
            self.tmux(["send-keys", "-t", window, "-l", key])
        else:
            self.tmux(["send-keys", "-t", window, key])


def quote(word):
    return "'" + word.replace("'", "'\\''") + "'"


def end_group(process):
    """Ends a process started in a session of its own, with every process
    of its group, and reaps it."""
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass  # ended by itself, with every process of its group
    process.wait()


def kill_quietly(pid):
    """Kills a process that may have ended already."""
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def complete(text):
    """Whether the probe's picture of a console is all there: its last line
    is "end"."""
    return text.endswith("\nend\n")


def parse_probe(text):
    lines = text.splitlines()[:-1]  # the "end" line aside
    header = {}
    for line in lines[:4]:
        words = line.split()
        header[words[0]] = words[1:]
    rows = []
    for line in lines[4:]:
        cells = []
        for i in range(0, len(line), 4):
            byte, attribute = line[i:i + 2], line[i + 2:i + 4]
            cells.append((int(byte, 16) if byte != "??" else -1, int(attribute, 16)))
        rows.append(cells)
    return header, rows


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def parse_tmux(text, codec):
    """Rows of (byte, attribute) from tmux's picture of the POSIX build,
    its glyphs read back in a code page."""
    byte_of_glyph = bytes_of_glyphs(codec)
    rows = []
    foreground, background = 7, 0
    for line in text.split("\n")[:ROWS]:
        cells = []
        position = 0
        while position < len(line):
            match = SGR.match(line, position)
            if match:
                foreground, background = apply_sgr(match.group(1), foreground, background)
                position = match.end()
                continue
            character = line[position]
            position += 1
            cells.append((byte_of_glyph.get(character, -1) if character != " " else 0x20,
                          background << 4 | foreground))
        # What tmux leaves off at the end of a row is blank in the colours then.
        while len(cells) < COLUMNS:
            cells.append((0x20, background << 4 | foreground))
        rows.append(cells[:COLUMNS])
    return rows


def apply_sgr(parameters, foreground, background):
    numbers = [int(n) if n else 0 for n in parameters.split(";")]
    i = 0
    while i < len(numbers):
        n = numbers[i]
        if n == 0:
            foreground, background = 7, 0
        elif n in (38, 48) and i + 4 < len(numbers) and numbers[i + 1] == 2:
            colour = VGA_PALETTE.index(tuple(numbers[i + 2:i + 5]))
            if n == 38:
                foreground = colour
            else:
                background = colour
            i += 4
        elif n == 39:
            foreground = 7
        elif n == 49:
            background = 0
        i += 1
    return foreground, background


def wait_for(what, condition, seconds=WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.1)


def program_process(image):
    """The process id of the running program started from this image (the
    path wine was given), None when none runs."""
    wanted = os.fsencode(image)
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % name, "rb") as f:
                if f.read().split(b"\0")[0] == wanted:
                    return int(name)
        except OSError:
            pass
    return None


def process_report(pid):
    """A running process as /proc shows it: its id, the state of each of
    its threads and where each waits in the kernel."""
    if pid is None:
        return "not running"
    threads = []
    try:
        for thread in sorted(os.listdir("/proc/%d/task" % pid), key=int):
            try:
                with open("/proc/%d/task/%s/stat" % (pid, thread)) as f:
                    stat = f.read()
                with open("/proc/%d/task/%s/wchan" % (pid, thread)) as f:
                    wchan = f.read().strip()
            except OSError:
                continue
            threads.append("%s %s %s" % (thread, stat[stat.rindex(")") + 2], wchan or "-"))
    except OSError:
        return "process %d, ended" % pid
    return "process %d, activity %s, threads: %s" % (pid, activity(pid), "; ".join(threads))


def activity(pid):
    """How many reads and writes a process has made so far; None once it
    has ended."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
        if stat[stat.rindex(")") + 2] == "Z":
            return None
        with open("/proc/%d/io" % pid) as f:
            fields = dict(line.split(": ") for line in f.read().splitlines())
        return int(fields["syscr"]), int(fields["syscw"])
    except (OSError, KeyError, ValueError):
        return None


def asleep(pid):
    """Whether every thread of a process sleeps (or is stopped)."""
    try:
        threads = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return True
    for thread in threads:
        try:
            with open("/proc/%d/task/%s/stat" % (pid, thread)) as f:
                stat = f.read()
        except OSError:
            continue  # the thread has ended
        if stat[stat.rindex(")") + 2] not in "ST":
            return False
    return True


def wait_rests(image, since=None, rest=REST_SECONDS):
    """Waits until the program of this image has acted since `since` (its
    activity() then, when given) and then rests for `rest` seconds: all
    that came to it has been taken and answered. Gives its activity then,
    or None when it has ended."""
    pid = program_process(image)
    if pid is None:
        return None
    deadline = time.monotonic() + WAIT_SECONDS
    last, resting_since = None, None
    while True:
        now, done = time.monotonic(), activity(pid)
        if done is None:
            return None
        if since is not None and done == since:
            resting_since = None
        elif done == last and asleep(pid):
            resting_since = resting_since or now
            if now - resting_since >= rest:
                return done
        else:
            resting_since = None
        last = done
        if now > deadline:
            raise Failure("timed out waiting for the program to act and rest")
        time.sleep(0.01)


def row_text(cells, codec="cp437"):
    return "".join(glyph(b, codec) if b >= 0 else "?" for b, _ in cells)


def screen_differences(windows_rows, posix_rows, codec="cp437"):
    differences = []
    for row in range(ROWS):
        if windows_rows[row][:COLUMNS] != posix_rows[row]:
            differences.append("row %d\n  windows %s\n  posix   %s\n  attrs   %s / %s" % (
                row + 1, row_text(windows_rows[row], codec), row_text(posix_rows[row], codec),
                " ".join("%02X" % a for _, a in windows_rows[row][:8]),
                " ".join("%02X" % a for _, a in posix_rows[row][:8])))
    return differences


def wait_same_as_posix(run, what, accept, context=""):
    """Waits until the Windows console shows what the POSIX build shows and
    accept(console) holds too; returns that console. On a time-out the
    Failure gives context, then the rows that still differ."""
    last = []

    def same():
        console = run.windows_console()
        if not console:
            return False
        last[:] = screen_differences(console[1], run.posix_screen())
        return not last and accept(console) and console
    try:
        return wait_for(what, same)
    except Failure:
        raise Failure(context + "\n".join(last))


def viewer_screen(run, height=ROWS):
    """The Windows console once the viewer has drawn its first screen: the
    header and status rows are there and two looks in a row agree."""
    last = [None]

    def drawn():
        if run.windows_exit() is not None:
            raise Failure("the viewer ended before its first screen")
        console = run.windows_console()
        if not console or len(console[1]) < height:
            return None
        rows = console[1]
        ready = (row_text(rows[0]).startswith(" Line:") and
                 row_text(rows[height - 1]).startswith(" ESC=Quit") and rows == last[0])
        last[0] = rows
        return console if ready else None
    return wait_for("the viewer's first screen", drawn)


def exit_code(run):
    """The Windows build's exit code, once it has ended."""
    return wait_for("the exit", lambda: [run.windows_exit()] if run.windows_exit() is not None
                    else None)[0]


def expect(condition, message):
    if not condition:
        raise Failure(message)


# ---- the cases ----

def case_first_screen(run):
    run.start_windows([run.sample])
    header, rows = viewer_screen(run)
    expect(header["cursor"][2] == "0", "the cursor is hidden while the viewer runs")
    expect(row_text(rows[0]).startswith(" Line:  1         Col: 0"), row_text(rows[0]))
    expect(all(a == 0x17 for _, a in rows[0][:COLUMNS]), "header row in the frame colours")
    expect(all(a == 0x17 for _, a in rows[24][:COLUMNS]), "status row in the frame colours")
    expect(row_text(rows[24]).startswith(" ESC=Quit"), row_text(rows[24]))
    body = {a for row in rows[1:24] for _, a in row[:COLUMNS]}
    expect(body <= {0x70, 0x7E, 0x7C}, "body colours: %s" % sorted(body))
    run.start_posix([run.sample])
    wait_for("the POSIX build's screen", lambda: row_text(run.posix_screen()[0]).startswith(" Line:"))
    differences = screen_differences(rows, run.posix_screen())
    expect(not differences, "\n".join(differences))


def case_wide_name(run):
    # A name beyond ASCII: opened by its wide form, shown in code page 437
    # with a stand-in for the character the code page lacks (only ASCII
    # letters are made capitals).
    # The name is given as it stands in the case's folder, so that the
    # header shows the whole of it wherever the folder is.
    named = "caf\u00e9 \u20ac \u00fc.txt"
    shutil.copy(run.sample, run.path(named))
    run.start_windows([named], cwd=run.folder)
    rows = viewer_screen(run)[1]
    expect("CAF\u00e9 \u25a0 \u00fc.TXT" in row_text(rows[0]), row_text(rows[0]))
    run.start_posix([named], cwd=run.folder)
    wait_for("the POSIX build's screen",
             lambda: row_text(run.posix_screen()[0]).startswith(" Line:"))
    differences = screen_differences(rows, run.posix_screen())
    expect(not differences, "\n".join(differences))


def case_code_page(run):
    # The display's code page set to 866: the file's Cyrillic shows in both
    # builds alike, every glyph one that the page has, and box drawing where
    # code page 437 has it.
    run.code_page, run.codec = "866", "cp866"
    sample = os.path.join(os.path.dirname(run.sample), "sample-866.txt")
    run.start_windows([sample])
    rows = viewer_screen(run)[1]
    title = "\u041f\u0420\u041e\u0421\u041c\u041e\u0422\u0420"  # the title's first word
    expect(any(title in row_text(row, "cp866") for row in rows[1:24]),
           "\n".join(row_text(row, "cp866") for row in rows[1:6]))
    expect(all(b >= 0 for row in rows for b, _ in row), "a glyph outside code page 866")
    run.start_posix([sample])
    wait_for("the POSIX build's screen",
             lambda: row_text(run.posix_screen()[0]).startswith(" Line:"))
    differences = screen_differences(rows, run.posix_screen(), run.codec)
    expect(not differences, "\n".join(differences))


# Keys as tmux names, or the bytes for Home and End that wine reads; each
# one moves the view.
WALK = ["Down", "Down", "NPage", "Right", "Right", "5", "Left", "\x1b[F", "Up", "PPage", "9",
        "\x1b[H", "2", "Right"]


def case_key_walk(run):
    run.start_windows([run.sample])
    run.start_posix([run.sample])
    previous = viewer_screen(run)[1]
    for step, key in enumerate(WALK):
        since = run.viewer_activity()
        run.keys("win", key)
        run.keys("posix", key)
        # A probe that attaches while the viewer is still drawing can stall
        # in wine for some seconds: the first look comes once the viewer has
        # taken the key and rests.
        wait_rests(run.glancer, since)
        # Every key of the walk moves the view: an unchanged screen is a key
        # not yet seen.
        previous = wait_same_as_posix(run, "the same screen",
                                      lambda console: console[1] != previous,
                                      "after key %d (%r):\n" % (step + 1, key))[1]


def case_ctrl_c(run):
    run.start_windows([run.sample])
    before = viewer_screen(run)[1]
    since = run.viewer_activity()
    run.keys("win", "C-c")
    running = wait_rests(run.glancer, since) is not None
    console = run.windows_console()
    expect(running and console is not None and run.windows_exit() is None,
           "Ctrl-C ended the viewer")
    expect(console[1] == before, "Ctrl-C changed the screen")
    run.keys("win", "Escape")
    expect(exit_code(run) == 0, "exit code after Escape")


# The user's own lines, written into the console before the viewer runs:
# more than the window holds, so that its window has moved down the buffer.
USER_LINES = ["--lines", "40"]


def expect_given_back(run):
    """The console as it was found: the user's buffer shown again with the
    user's lines, cursor and modes as they were."""
    found_header, found_rows = run.found_state()
    header, rows = run.windows_console()
    expect(header == found_header, "console %s, found %s" % (header, found_header))
    expect(any(row_text(row).startswith("user line 40") for row in rows),
           "the user's lines are gone:\n" + "\n".join(row_text(row).rstrip() for row in rows))
    expect(rows == found_rows, "the user's screen changed")


def case_given_back(run):
    run.start_windows([run.sample], USER_LINES)
    viewer_screen(run)
    run.keys("win", "Escape")
    code = exit_code(run)
    expect(code == 0, "exit code %d after Escape" % code)
    expect_given_back(run)
    run.screenshot("given-back")


def case_control_event(run):
    # Ctrl-C sent to the console's processes as an event, as a console
    # with processed input sends it (wine sends no Ctrl-Break): the viewer
    # goes on, as it does after a bell, and after Escape the user's screen
    # is back.
    run.start_windows([run.sample], USER_LINES)
    before = viewer_screen(run)[1]
    expect(run.probe_run(["--event", run.glancer, "c"]) == 0, "no control event sent")
    running = wait_rests(run.glancer) is not None
    console = run.windows_console()
    expect(running and console is not None and run.windows_exit() is None,
           "the event ended the viewer")
    expect(console[1] == before, "the event changed the screen")
    # Up on line 1 rings the bell: a BEL to the console, which draws nothing.
    since = run.viewer_activity()
    run.keys("win", "Up")
    wait_rests(run.glancer, since)
    expect(run.windows_console()[1] == before, "the bell changed the screen")
    run.keys("win", "Escape")
    expect(exit_code(run) == 0, "exit code after Escape")
    expect_given_back(run)


def case_scrolled(run):
    # The viewer's buffer is its window's size: a wheel that scrolls the
    # window moves nothing, and the next key draws the whole screen.
    run.start_windows([run.sample], USER_LINES)
    viewer_screen(run)
    run.probe_run(["--scroll", run.glancer, "5"])
    run.keys("win", "Down")
    run.start_posix([run.sample])
    wait_for("the POSIX build's screen",
             lambda: row_text(run.posix_screen()[0]).startswith(" Line:"))
    run.keys("posix", "Down")
    header, _ = wait_same_as_posix(run, "the whole screen after the scroll",
                                   lambda console: row_text(console[1][0]).startswith(" Line:  2 "))
    expect(header["buffer"] == [str(COLUMNS), str(ROWS), "0"],
           "the viewer's buffer is %s, not the window's size" % header["buffer"])
    run.screenshot("scrolled")


def case_short_console(run):
    # A console of 20 rows: rows 1 to 19 of the screen, then the status row.
    height = 20
    run.start_windows([run.sample], ["--window", str(COLUMNS), str(height)] + USER_LINES)
    rows = viewer_screen(run, height)[1]
    expect(len(rows) == height, "%d rows" % len(rows))
    run.start_posix([run.sample])
    wait_for("the POSIX build's screen",
             lambda: row_text(run.posix_screen()[0]).startswith(" Line:"))
    posix = run.posix_screen()
    expected = posix[:height - 1] + [posix[ROWS - 1]]
    differences = [row_text(w) + "\n" + row_text(p) for w, p in zip(rows, expected)
                   if w[:COLUMNS] != p]
    expect(not differences, "\n".join(differences))
    run.screenshot("short-console")
    run.keys("win", "Escape")
    expect(exit_code(run) == 0, "exit code after Escape")
    expect_given_back(run)


def case_alt_keypad(run):
    # Alt with 2, 0, 9 on the keypad types 209, which acts as Page Down.
    run.start_windows([run.sample])
    viewer_screen(run)
    expect(run.probe_run(["--alt-keypad", run.glancer, "209", "2564"]) == 0, "no records put")
    wait_for("Page Down", lambda: (lambda c: c and row_text(c[1][0]).startswith(" Line:  25 "))(
        run.windows_console()))


def case_failure(run):
    # A failure with the console taken: an allocation that cannot be met,
    # an exception no one catches. The console is given back first, then
    # one line goes to standard error (here the console) and the exit code
    # is 1.
    failing = os.path.join(os.path.dirname(run.probe), "glancer_failing.exe")
    for how, message in [("new", "Out of memory"), ("bad_alloc", "Out of memory"),
                         ("other", "Unexpected error")]:
        run.glancer = run.path("failing-%s.exe" % how)
        shutil.copy(failing, run.glancer)
        run.start_windows([how], USER_LINES)
        found = run.found_state()[1]
        wait_for("the console taken", lambda: (lambda c: c and c[1] != found)(
            run.windows_console()))
        run.keys("win", "Escape")
        code = exit_code(run)
        rows = [row_text(row).rstrip() for row in run.windows_console()[1]]
        expect(code == 1, "%s: exit code %r" % (how, code))
        expect("user line 40" in rows and rows[rows.index("user line 40") + 1] == message,
               "%s gave back:\n%s" % (how, "\n".join(rows)))


def case_double_click(run):
    # Started with no argument in a console of its own, as a double-click
    # starts it: the usage line stays until a key is pressed.
    console = subprocess.Popen(
        [os.path.join(os.path.dirname(run.wine), "wineconsole"), run.glancer],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        start_new_session=True, env=dict(os.environ, WINEDEBUG="-all", DISPLAY=run.display))
    run.consoles.append(console)

    def usage_shown():
        shown = run.windows_console(run.glancer)
        return shown and any(row_text(row).startswith("Usage: GLANCER filename.ext")
                             for row in shown[1])
    # No look into the console until the program waits: a process that
    # attaches to it makes the console no longer the program's alone. Its
    # start has pauses of its own (a fifth of a second while its console
    # window is made), so the rest that shows it waits is a longer one.
    wait_for("the program", lambda: run.probe_run(["--running", run.glancer]) == 0)
    expect(wait_rests(run.glancer, rest=1) is not None and console.poll() is None,
           "the console closed without a key")
    wait_for("the usage line", usage_shown)
    run.keys("win", "a")
    try:
        console.wait(timeout=WAIT_SECONDS)
    except subprocess.TimeoutExpired:
        raise Failure("a key did not close the console")
    run.consoles.remove(console)


def case_files(run):
    # A name longer than MAX_PATH opens; so does a file another program
    # holds open for writing; the console itself, by any of its names, is
    # no file.
    deep = run.folder
    while len(deep) < 300:
        deep = os.path.join(deep, "a-folder-of-forty-characters-or-so-long")
    os.makedirs(deep)
    long_name = os.path.join(deep, "sample.txt")
    shutil.copy(run.sample, long_name)
    run.start_windows([long_name])
    viewer_screen(run)
    run.keys("win", "Escape")
    expect(exit_code(run) == 0, "exit code after the long name")

    log = run.path("live.log")
    shutil.copy(run.sample, log)
    writer = subprocess.Popen([run.wine, run.probe, "--write-open", log], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, text=True,
                              env=dict(os.environ, WINEDEBUG="-all"))
    try:
        expect(writer.stdout.readline().strip() == "open", "the log could not be held open")
        run.start_windows([log])
        viewer_screen(run)
        run.keys("win", "Escape")
        expect(exit_code(run) == 0, "exit code after the file held open")
    finally:
        writer.kill()
        writer.wait()

    for name in ["CON", "CONIN$", "CONOUT$", "con"]:
        run.start_windows([name])
        code = exit_code(run)
        console = run.windows_console()
        shown = "\n".join(row_text(row) for row in console[1]) if console else ""
        expect(code == 1 and "Can't open file" in shown, "%s gave %r and exit %r" % (
            name, shown.strip(), code))


def case_resize(run):
    # A smaller console shows the top left of the screen, the status row on
    # its last row; at its size again,
    # with no key pressed, the screen is whole again; a larger one shows the
    # screen at its top left, blank around it in the colours found.
    run.start_windows([run.sample])
    before = viewer_screen(run)[1]
    found_attribute = int(run.found_state()[0]["modes"][3], 16)

    def shows(columns, rows, inside, around):
        def check():
            console = run.windows_console()
            if not console or len(console[1]) != rows or len(console[1][0]) != columns:
                return False
            cells = console[1]
            width, height = min(columns, COLUMNS), min(rows, ROWS)
            # A shorter console keeps the status row on its last row.
            expected = inside[:height] if height == ROWS else inside[:height - 1] + [inside[-1]]
            if [row[:width] for row in cells[:height]] != [row[:width] for row in expected]:
                return False
            rest = {cell for row in cells[:height] for cell in row[width:]}
            rest |= {cell for row in cells[height:] for cell in row}
            return rest <= around
        return check

    run.resize(COLUMNS - 20, ROWS - 5)
    wait_for("the smaller console", shows(COLUMNS - 20, ROWS - 5, before, set()))
    run.resize(COLUMNS, ROWS)
    wait_for("the screen whole again", shows(COLUMNS, ROWS, before, set()))
    run.resize(COLUMNS + 10, ROWS + 5)
    wait_for("the larger console", shows(COLUMNS + 10, ROWS + 5, before,
                                         {(0x20, found_attribute)}))


def case_shorter(run):
    # A console window made only shorter keeps its buffer, and the console
    # sends no size event: the viewer sees it by itself, with no key, and
    # shows the status row on the window's last row.
    height = ROWS - 5
    run.start_windows([run.sample])
    before = viewer_screen(run)[1]
    expect(run.probe_run(["--shorten", run.glancer, str(height)]) == 0,
           "the window could not be made shorter")

    def fitted():
        console = run.windows_console()
        return (console and len(console[1]) == height and
                console[1] == before[:height - 1] + [before[-1]])
    wait_for("the status row on the shorter window's last row", fitted)


# A line of wine's own errors: the thread, the class and the channel.
WINE_ERROR = re.compile(r"^[0-9a-f]{4}:err:")


def case_messages(run):
    missing = os.path.join(run.folder, "missing.txt")
    cases = [
        ([], "Usage: GLANCER filename.ext\r\n", "", 0),
        ([missing], "Can't open file\r\n", "", 1),
        # Standard streams that are no console, and no console to open.
        ([run.sample], "", "Can't open terminal\r\n", 1),
    ]
    for arguments, stdout, stderr, code in cases:
        # Wine's own errors on, so that a program wine could not run says
        # why; they are no part of the program's standard error.
        result = subprocess.run([run.wine, run.glancer] + arguments, stdin=subprocess.DEVNULL,
                                capture_output=True, start_new_session=True, timeout=60,
                                env=dict(os.environ, WINEDEBUG="-all,err+all"))
        errors = result.stderr.decode("cp437").splitlines(keepends=True)
        wine_said = [line for line in errors if WINE_ERROR.match(line)]
        program_said = "".join(line for line in errors if not WINE_ERROR.match(line))
        got = (result.stdout.decode("cp437"), program_said, result.returncode)
        expect(got == (stdout, stderr, code), "%r gave %r; wine said: %s" % (
            arguments, got, "".join(wine_said).strip() or "nothing"))


CASES = {
    "first_screen": case_first_screen,
    "key_walk": case_key_walk,
    "ctrl_c": case_ctrl_c,
    "given_back": case_given_back,
    "messages": case_messages,
    "resize": case_resize,
    "shorter": case_shorter,
    "wide_name": case_wide_name,
    "code_page": case_code_page,
    "control_event": case_control_event,
    "scrolled": case_scrolled,
    "short_console": case_short_console,
    "alt_keypad": case_alt_keypad,
    "files": case_files,
    "failure": case_failure,
    "double_click": case_double_click,
}


def main():
    if len(sys.argv) != 8 or sys.argv[1] not in CASES or sys.argv[2] not in ("tmux", "console"):
        print(__doc__, file=sys.stderr)
        return 2
    # Ended from outside (a time-out): the processes are ended all the same.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    signal.signal(signal.SIGHUP, lambda *_: sys.exit(1))
    run = Run(sys.argv[2], sys.argv[3:])
    status = 0
    try:
        CASES[sys.argv[1]](run)
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        print(run.report(), file=sys.stderr)
        status = 1
    except Exception:
        traceback.print_exc()
        print(run.report(), file=sys.stderr)
        status = 1
    finally:
        left = run.close(keep=status != 0)
    if left:
        print("FAILED: still running after the case:\n  " + "\n  ".join(left), file=sys.stderr)
        return 1
    if status == 0:
        print("passed")
    return status


if __name__ == "__main__":
    sys.exit(main())
