#!/usr/bin/env python3
"""Runs the examples of README.md, docs/cli.md and the man pages.

docs_examples_test.py SOURCE_DIR BIN_DIR

Every fenced block of the Markdown files and every .EX/.EE block of the man
pages is taken apart: a settings file (a block whose first line is a comment
naming lumvar.conf) is checked by loading it, every `lumvar-cli` command line
is run as written, and every other command must be one the table below
accounts for, so a new example cannot go untested unnoticed.

Everything runs on loopback: the bundled demo site on ports the system picks
(port 0), reached through the documented environment variables and the
settings file, and a real aria2 with DHT, peer exchange and local discovery
off. The fixed port 18080 of the examples is the demo site's default; it is
replaced with the port the site got. The example's `aria2c -i -` is a stand-in
that checks what a downloader's input file would hold (a real one would
download from the links). Output lines the docs show are compared with the
real output (a gid and lines holding "…" aside).
"""
import glob
import os
import re
import shlex
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time

SOURCE, BIN = sys.argv[1], sys.argv[2]
DOCS = ["README.md", "docs/cli.md"] + sorted(
    os.path.relpath(p, SOURCE) for p in glob.glob(os.path.join(SOURCE, "docs/man/*.1")))

# Commands of the examples that are not run here, and where they are tested.
NOT_RUN = {
    "./scripts/run": "starts the window for the user; the scripts' own tests",
    "./scripts/test": "the test suite itself",
    "cmake": "the build; every test runs on its output",
    "ctest": "the test suite itself",
    "cd": "the build; the package test builds the .deb",
    "sudo": "installing the .deb; the package test installs it into a scratch root",
    "aria2c": "started by this test on loopback with the example's options",
}

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def unman(text):
    """A man page line as it reads."""
    text = text.replace("\\-", "-").replace("\\(aq", "'").replace("\\(dq", '"').replace("\\e", "\\")
    return re.sub(r"\\f[BIRP]", "", text)


def blocks(path):
    """(kind, lines) of every example block of a file: kind "fence" or "man"."""
    with open(os.path.join(SOURCE, path), encoding="utf-8") as f:
        lines = f.read().split("\n")
    found, current, kind = [], None, None
    for line in lines:
        stripped = line.strip()
        if current is None:
            if stripped.startswith("```"):
                current, kind = [], "fence"
            elif stripped == ".EX":
                current, kind = [], "man"
            continue
        if (kind == "fence" and stripped.startswith("```")) or (kind == "man" and stripped == ".EE"):
            found.append((kind, current))
            current = None
            continue
        current.append(unman(line) if kind == "man" else line)
    return found


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Loopback:
    """The demo site and a real aria2, both on loopback, and a scratch home."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.site = subprocess.Popen(
            [os.path.join(BIN, "programs/demo_site/lumvar-demo-site"), "--maker-port", "0", "--update-port", "0"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        line = self.site.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not match:
            raise SystemExit("the demo site did not start: " + line)
        self.site_port = match.group(1)
        self.aria2_port = free_port()
        os.makedirs(os.path.join(scratch, "downloads"))
        self.aria2 = subprocess.Popen([
            "aria2c", "--no-conf=true", "--enable-rpc", "--rpc-listen-all=false", "--rpc-secret=SECRET",
            "--rpc-listen-port=%d" % self.aria2_port, "--dir=" + os.path.join(scratch, "downloads"),
            "--interface=127.0.0.1", "--async-dns-server=127.0.0.1", "--disable-ipv6=true",
            "--enable-dht=false", "--enable-dht6=false", "--bt-enable-lpd=false",
            "--enable-peer-exchange=false", "--max-tries=1", "--quiet=true"])
        deadline = time.monotonic() + 60
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.aria2_port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > deadline or self.aria2.poll() is not None:
                    raise SystemExit("aria2 did not start")
                time.sleep(0.1)

    def stop(self):
        for process in (self.site, self.aria2):
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=60)

    def rpc(self):
        return "http://127.0.0.1:%d/jsonrpc" % self.aria2_port

    def home(self, name):
        """A home folder whose settings file points at loopback: aria2's
        address (no variable has it) and no proxy."""
        home = os.path.join(self.scratch, name)
        os.makedirs(os.path.join(home, ".config/lumvar"), exist_ok=True)
        return home

    def environment(self, home):
        env = {k: v for k, v in os.environ.items() if not k.lower().endswith("_proxy")}
        env.update({
            "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "LUMVAR_MAKER_HOST": "127.0.0.1:" + self.site_port, "LUMVAR_SITE_HOST": "127.0.0.1:" + self.site_port,
            "LUMVAR_PROXY": "none", "LC_ALL": "C.UTF-8",
            "PATH": os.path.join(self.scratch, "bin") + ":" + os.path.join(BIN, "programs/lumvar-cli") + ":" +
                    os.environ["PATH"],
        })
        return env


def write(path, text, mode=0o600):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(path, mode)


def stand_in_aria2(scratch):
    """`aria2c -i -` reading a downloader's input file: one address per line,
    none a wrapper aria2 could not fetch; what it read is kept."""
    os.makedirs(os.path.join(scratch, "bin"))
    script = os.path.join(scratch, "bin/aria2c")
    write(script, '#!/bin/sh\n'
                  'case "$1" in\n'
                  '  -i) [ "$#" -eq 2 ] && cat -- "$2" >>"%s/aria2c-input" ;;\n'
                  '  -M) [ "$#" -eq 2 ] && grep -q "<metalink" -- "$2" ;;\n'
                  '  *) false ;;\n'
                  'esac || { echo "aria2c stand-in: unexpected $*" >&2; exit 9; }\n' % scratch, 0o755)


def check_settings_file(loop, name, lines):
    """A documented settings file: every line is taken (no message), and the
    programs work with it; one that hands on to aria2 does so, with the secret
    its secret file holds."""
    home = loop.home(name)
    config = os.path.join(home, ".config/lumvar/lumvar.conf")
    write(config, "\n".join(lines) + "\n")
    write(os.path.join(home, ".config/lumvar/aria2.secret"), "SECRET\n")
    env = loop.environment(home)
    base = "http://127.0.0.1:%s/search.asp?keyword=" % loop.site_port
    text = "\n".join(lines)
    # A file that sends to the test's aria2 does so; one that names another
    # downloader's address (a torrent client, aria2 on another port) is only
    # read, since nothing listens there.
    elsewhere = re.search(r"^(aria2-rpc|qbittorrent|transmission|handoff-\w+\s*=\s*(qbittorrent|transmission))", text, re.M)
    if re.search(r"^handoff\s*=\s*aria2", text, re.M) and not elsewhere:
        args = ["send", "/movie/40", "--aria2-rpc", loop.rpc()]
    else:
        args = ["search", "猫"]
    run = subprocess.run(["lumvar-cli"] + args + ["--base", base, "--proxy", "none"],
                         env=env, cwd=home, capture_output=True, text=True, timeout=600)
    settings_messages = [l for l in run.stderr.splitlines() if "lumvar.conf" in l or "secret" in l]
    if settings_messages:
        fail("%s: the settings file is not taken whole: %s" % (name, settings_messages))
    if args[0] == "send":
        if "handed to aria2 (gid" not in run.stdout or "Unauthorized" in run.stdout + run.stderr:
            fail("%s: send did not reach aria2 with the file's secret:\n%s%s" % (name, run.stdout, run.stderr))
    elif run.returncode != 0 or not run.stdout:
        fail("%s: search with it failed (%d):\n%s" % (name, run.returncode, run.stderr))


def documented_output(lines, start):
    """The lines after a `$ ` command, up to the next one."""
    out = []
    for line in lines[start + 1:]:
        if line.startswith("$ "):
            break
        out.append(line)
    return out


def check_command(loop, name, command, shown):
    home = loop.home(name)
    write(os.path.join(home, ".config/lumvar/lumvar.conf"), "aria2-rpc = %s\n" % loop.rpc())
    env = loop.environment(home)
    line = command.replace("127.0.0.1:18080", "127.0.0.1:" + loop.site_port)
    run = subprocess.run(["bash", "-o", "pipefail", "-c", line], env=env, cwd=home,
                         capture_output=True, text=True, timeout=600)
    if run.returncode != 0 and not (" send " in line and run.returncode in (1, 3)):
        fail("%s: `%s` ended with %d:\n%s" % (name, command, run.returncode, run.stderr))
        return
    output = run.stdout + run.stderr
    normal = lambda text: re.sub(r"gid [0-9a-f]{16}", "gid …", text)
    for expected in shown:
        if "…" in expected and "gid" not in expected:
            continue
        if expected and normal(expected) not in normal(output).splitlines():
            fail("%s: `%s` did not print the documented line %r; it printed:\n%s" % (name, command, expected, output))
    if " send " in line and "handed to aria2 (gid" not in run.stdout:
        fail("%s: `%s` handed nothing to aria2:\n%s" % (name, command, output))
    if "--links-only" in line and ">" in line:
        target = os.path.join(home, line.rsplit(">", 1)[1].strip())
        if not os.path.getsize(target):
            fail("%s: `%s` wrote an empty file" % (name, command))


def check_demo_site(name, command):
    """The site starts on the ports the example gives (0: free ones) and names
    its search address; it is stopped then."""
    words = shlex.split(command)
    site = subprocess.Popen([os.path.join(BIN, "programs/demo_site", words[0])] + words[1:],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    line = site.stdout.readline()
    site.send_signal(signal.SIGTERM)
    site.wait(timeout=60)
    if not re.search(r"search address http://127\.0\.0\.1:\d+/", line):
        fail("%s: `%s` printed %r" % (name, command, line))


def main():
    import shutil
    for tool in ("aria2c", "jq"):
        if shutil.which(tool) is None:
            print(tool + " is not installed: skipped")
            return 77
    scratch = tempfile.mkdtemp(prefix="lumvar-docs-")
    stand_in_aria2(scratch)
    loop = Loopback(scratch)
    counted = {"settings": 0, "lumvar-cli": 0, "accounted": 0}
    try:
        for doc in DOCS:
            for number, (kind, lines) in enumerate(blocks(doc), 1):
                name = "%s-%d" % (doc.replace("/", "_"), number)
                if lines and lines[0].startswith("#") and "lumvar.conf" in lines[0]:
                    check_settings_file(loop, name, lines)
                    counted["settings"] += 1
                    continue
                prompted = any(l.startswith("$ ") for l in lines)
                for i, line in enumerate(lines):
                    command = line[2:] if line.startswith("$ ") else (None if prompted else line)
                    if command is None:
                        continue
                    command = command.split("  #")[0].strip()
                    # "[" begins a synopsis's continued line.
                    if not command or command.startswith(("#", "[")):
                        continue
                    if command.startswith("lumvar-cli:"):
                        continue  # a message the program prints, shown on its own

                    words = shlex.split(command, comments=True)
                    program = next((w for w in words if "=" not in w), "")
                    if program == "lumvar-cli":
                        if any(w in command for w in ("KEYWORD", "ADDRESS", "validate FILE", "[settings]", "| --help")):
                            continue  # the synopsis
                        check_command(loop, "%s-%d" % (name, i), command,
                                      documented_output(lines, i) if prompted else [])
                        counted["lumvar-cli"] += 1
                    elif program == "lumvar-demo-site":
                        check_demo_site(name, command)
                        counted["accounted"] += 1
                    elif program in NOT_RUN:
                        counted["accounted"] += 1
                    elif program in ("8", "1") or kind == "fence" and not prompted and "\t" in line:
                        pass  # output shown without a command
                    else:
                        fail("%s: an example nobody runs: %r" % (doc, line))
        # The aria2 of the README's example is the one started above.
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
            if "aria2c --enable-rpc --rpc-listen-all=false --rpc-secret=SECRET &" not in f.read():
                fail("README.md: the aria2 example differs from the aria2 this test starts")
        input_file = os.path.join(scratch, "aria2c-input")
        if os.path.exists(input_file):
            with open(input_file, encoding="utf-8") as f:
                for link in f.read().splitlines():
                    if link.startswith((" ", "\t")):
                        continue  # an option of the link above (out=NAME)
                    if not re.match(r"(https?|ftp|magnet|ed2k):", link):
                        fail("aria2c -i - was given a line it cannot fetch: %r" % link)
        else:
            fail("no example fed aria2c -i -")
    finally:
        loop.stop()
        subprocess.run(["rm", "-rf", scratch])
    print("settings files: %(settings)d, lumvar-cli commands: %(lumvar-cli)d, "
          "other commands accounted for: %(accounted)d" % counted)
    if counted["settings"] < 3 or counted["lumvar-cli"] < 8:
        fail("fewer examples than the docs hold: %s" % counted)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
