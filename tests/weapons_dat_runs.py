"""Runs of the built weapons-dat from the Python tests, in their scratch
folder, and that folder's files: use(TOOL, SCRATCH) first."""
import os
import subprocess

TOOL = SCRATCH = None


def use(tool, scratch):
    global TOOL, SCRATCH
    TOOL, SCRATCH = tool, scratch


def run(*args, stdin=b""):
    """weapons-dat ARGS in the scratch folder: (status, stdout, stderr)."""
    done = subprocess.run([TOOL, *args], input=stdin, capture_output=True, cwd=SCRATCH, timeout=60)
    return done.returncode, done.stdout, done.stderr.decode()


def path(name):
    return os.path.join(SCRATCH, name)


def read(name):
    with open(path(name), "rb") as f:
        return f.read()


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())
