#!/usr/bin/env python3
"""README.md and docs/*.md as a reader meets them: every relative link leads
to a file, every #anchor to a heading of it, and every ```console block runs
against the built weapons-dat, printing what the block shows.

In a block, a line `$ COMMAND` is run by bash; the lines after it, up to the
next `$ `, are its standard output and standard error as a terminal shows
them. A block starts in a fresh folder holding the sample as Weapons.dat. An
HTML comment just before the fence changes that (docs/developing.md):
  <!-- doctest: continued -->     the folder of the file's previous block
  <!-- doctest: skip REASON -->   not run
  <!-- doctest: fresh             setup lines, run first, their output unshown
  $ COMMAND
  -->

Usage: console_examples_test.py WEAPONS_DAT GOLDEN_CSV SOURCE_DIR SCRATCH_DIR
"""
import difflib
import glob
import os
import re
import shutil
import subprocess
import sys

FENCE = re.compile(r"^(```+|~~~+)\s*([\w-]*)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
LINK = re.compile(r"!?\[[^\]]*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
DIRECTIVE = re.compile(r"^<!--\s*doctest:\s*(\w+)\s*(.*)$")
COMMAND_TIMEOUT = 60


def anchor_of(heading):
    """The anchor GitHub gives a heading: its text in lower case, spaces as
    '-', punctuation dropped."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", heading)
    text = re.sub(r"[^\w\- ]", "", text.strip().lower())
    return text.replace(" ", "-")


class Doc:
    """A Markdown file's headings' anchors, links and console blocks."""

    def __init__(self, path):
        self.path = path
        self.lines = open(path, encoding="utf-8").read().split("\n")
        self.anchors = set()
        self.links = []  # (line number, target)
        self.blocks = []  # {"line", "directive", "body"}
        seen = {}
        fence = None
        for number, line in enumerate(self.lines, 1):
            match = FENCE.match(line)
            if fence is not None:
                if match and match.group(1).startswith(fence[0]) and not match.group(2):
                    if fence[1] == "console":
                        self.blocks.append(block)
                    fence = None
                elif fence[1] == "console":
                    block["body"].append((number, line))
                continue
            if match:
                fence = (match.group(1), match.group(2))
                block = {"line": number, "directive": self.directive_before(number - 1), "body": []}
                continue
            heading = HEADING.match(line)
            if heading:
                anchor = anchor_of(heading.group(2))
                count = seen.get(anchor, 0)
                seen[anchor] = count + 1
                self.anchors.add(anchor if count == 0 else "%s-%d" % (anchor, count))
            for target in LINK.findall(re.sub(r"`[^`]*`", "", line)):
                self.links.append((number, target))

    def directive_before(self, fence_index):
        """The doctest comment ending on the last non-blank line before the
        fence, as (word, rest of its first line, setup lines), or None."""
        end = fence_index - 1
        while end >= 0 and not self.lines[end].strip():
            end -= 1
        if end < 0 or not self.lines[end].rstrip().endswith("-->"):
            return None
        start = end
        while start > 0 and "<!--" not in self.lines[start]:
            start -= 1
        match = DIRECTIVE.match(self.lines[start].strip())
        if not match:
            return None
        rest = match.group(2)
        setup = []
        if start == end:
            rest = rest[: rest.rindex("-->")]
        else:
            for line in self.lines[start + 1 : end + 1]:
                line = line.strip()
                if line.endswith("-->"):
                    line = line[:-3].strip()
                if line:
                    setup.append(line)
        return (match.group(1), rest.strip(), setup, start + 1)


def commands_of(body):
    """A console block's lines as (line number, command, expected lines)."""
    commands = []
    for number, line in body:
        if line.startswith("$ "):
            commands.append((number, line[2:], []))
        elif commands:
            commands[-1][2].append(line)
        else:
            return None
    return commands


class Run:
    def __init__(self, tool, golden, scratch):
        self.scratch = scratch
        self.failures = []
        self.commands = 0
        shutil.rmtree(scratch, ignore_errors=True)
        os.makedirs(os.path.join(scratch, "bin"))
        os.symlink(os.path.abspath(tool), os.path.join(scratch, "bin", "weapons-dat"))
        self.sample = os.path.join(scratch, "sample.dat")
        subprocess.run([tool, "load", golden, "-o", self.sample], check=True, stderr=subprocess.DEVNULL)
        self.env = dict(os.environ, PATH=os.path.join(scratch, "bin") + os.pathsep + os.environ["PATH"],
                        LC_ALL="C.UTF-8", TZ="UTC", GIT_CONFIG_NOSYSTEM="1", GIT_AUTHOR_NAME="Modder",
                        GIT_AUTHOR_EMAIL="modder@example.com", GIT_COMMITTER_NAME="Modder",
                        GIT_COMMITTER_EMAIL="modder@example.com")
        self.folders = 0

    def fail(self, where, text):
        self.failures.append("%s: %s" % (where, text))

    def fresh_folder(self):
        self.folders += 1
        folder = os.path.join(self.scratch, "block%d" % self.folders)
        os.makedirs(folder)
        os.makedirs(os.path.join(folder, ".home"))
        shutil.copy(self.sample, os.path.join(folder, "Weapons.dat"))
        return folder

    def bash(self, command, folder):
        env = dict(self.env, HOME=os.path.join(folder, ".home"))
        try:
            done = subprocess.run(["bash", "-c", command], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=COMMAND_TIMEOUT)
        except subprocess.TimeoutExpired:
            return None, "(still running after %d s)" % COMMAND_TIMEOUT
        return done.returncode, done.stdout.decode("utf-8", "replace")

    def block(self, doc, block, folder):
        """Runs one block; returns the folder it ran in, or None if skipped."""
        name = os.path.relpath(doc.path, SOURCE)
        where = "%s:%d" % (name, block["line"])
        directive = block["directive"]
        word, rest, setup = ("fresh", "", []) if directive is None else directive[:3]
        if word == "skip":
            if not rest:
                self.fail(where, "a skipped block names no reason")
            return folder
        if word not in ("fresh", "continued") or rest:
            self.fail(where, "unknown doctest comment: %s %s" % (word, rest))
            return folder
        if word == "continued" and folder is None:
            self.fail(where, "continues no block before it")
            return folder
        commands = commands_of(block["body"])
        if not commands:
            self.fail(where, "a console block whose first line is no `$ ` command")
            return folder
        if word == "fresh":
            folder = self.fresh_folder()
        for line in setup:
            if not line.startswith("$ "):
                self.fail(where, "a setup line that is no `$ ` command: %s" % line)
                continue
            status, output = self.bash(line[2:], folder)
            if status != 0:
                self.fail(where, "setup `%s` failed (%s):\n%s" % (line[2:], status, output))
        for number, command, expected in commands:
            self.commands += 1
            status, output = self.bash(command, folder)
            got = output.split("\n")
            if got and got[-1] == "":
                got.pop()
            if got != expected:
                diff = "\n".join(difflib.unified_diff(expected, got, "shown", "printed", lineterm=""))
                self.fail("%s:%d" % (name, number), "`%s` printed otherwise:\n%s" % (command, diff))
        return folder


def check_links(doc, docs):
    problems = []
    for number, target in doc.links:
        if re.match(r"^[a-zA-Z][\w+.-]*:", target):
            continue
        path, _, anchor = target.partition("#")
        file = os.path.normpath(os.path.join(os.path.dirname(doc.path), path)) if path else doc.path
        where = "%s:%d" % (os.path.relpath(doc.path, SOURCE), number)
        if not os.path.exists(file):
            problems.append("%s: %s: no such file" % (where, target))
            continue
        if not anchor:
            continue
        if not file.endswith(".md"):
            problems.append("%s: %s: an anchor into a file that isn't Markdown" % (where, target))
            continue
        if file not in docs:
            docs[file] = Doc(file)
        if anchor not in docs[file].anchors:
            problems.append("%s: %s: no heading there has the anchor #%s" % (where, target, anchor))
    return problems


def main():
    global SOURCE
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    tool, golden, SOURCE, scratch = sys.argv[1:]
    SOURCE, scratch = os.path.abspath(SOURCE), os.path.abspath(scratch)
    paths = [os.path.join(SOURCE, "README.md")] + sorted(glob.glob(os.path.join(SOURCE, "docs", "*.md")))
    docs = {path: Doc(path) for path in paths}
    run = Run(tool, golden, scratch)
    for path in paths:
        run.failures += check_links(docs[path], docs)
        folder = None
        for block in docs[path].blocks:
            folder = run.block(docs[path], block, folder)
    if run.commands == 0:
        run.fail(SOURCE, "no console example was found to run")
    for failure in run.failures:
        print("FAIL: " + failure + "\n")
    print("%d commands of %d files run, %d failures" % (run.commands, len(paths), len(run.failures)))
    return 1 if run.failures else 0


if __name__ == "__main__":
    sys.exit(main())
