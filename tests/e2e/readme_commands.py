#!/usr/bin/env python3
"""Every command line of the zip's README.txt, run as it says in a Wine console.

    readme_commands.py PACKAGE_DIR SCRATCH RUNNER...

PACKAGE_DIR holds the release zip and its .sha256. The zip and its sums go
into SCRATCH/Downloads, unpacked there as Extract All does, and a game's
Weapons.dat into C:\\Games\\Vantrell of the Wine prefix. A command line is a
README line indented by two spaces whose first word is a program or a
console command. All of them run in order in one `cmd /c` (RUNNER... starts
a Windows program under Wine), each in the folder the README says, and after
each the folder's Weapons.dat files are kept; then each line's stated result
is checked. A command line this file doesn't know fails the test, as does a
known one the README no longer has.
"""
import csv
import decimal
import hashlib
import io
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

COMMAND_WORDS = ("certutil", "weapons-dat", "copy", "move", "chcp", "type", "git", "del", "dir", "cd", "ren")

# Lines Wine can't check, by their first words, with the reason. Besides
# these, the README's steps in Explorer (Extract All, Properties > Unblock,
# SmartScreen's Run anyway) have no command line to run.
EXEMPT = {
    "certutil ": "Wine's certutil is a stub that prints no hash; the file it is given is checked instead",
    "chcp": "Wine's chcp reports code page 0 and refuses 65001",
    "git ": "git for Windows is not in the Wine prefix",
}

failures = []


def fail(message):
    failures.append(message)


def win(path):
    return "Z:" + str(path).replace("/", "\\")


def table(csv_bytes):
    return list(csv.DictReader(io.StringIO(csv_bytes.decode("utf-8"))))


def main():
    package, scratch, runner = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3:]
    zips = sorted(package.glob("DatEditor-*-win32.zip"))
    if len(zips) != 1:
        print(f"FAIL: {package} holds {len(zips)} release zips, expected one")
        return 1
    zip_path = zips[0]
    shutil.rmtree(scratch, ignore_errors=True)
    downloads = scratch / "Downloads"
    unpacked = downloads / zip_path.stem
    out = scratch / "out"
    unpacked.mkdir(parents=True)
    out.mkdir()
    shutil.copy(zip_path, downloads)
    shutil.copy(str(zip_path) + ".sha256", downloads)
    with zipfile.ZipFile(zip_path) as z:
        z.extractall(unpacked)
    readme = (unpacked / "README.txt").read_bytes().decode("ascii").split("\r\n")
    version = re.match(r"DatEditor (\S+),", readme[0]).group(1)
    zip_name = zip_path.name
    sample = (unpacked / "sample.csv").read_bytes()

    lines = [l[2:] for l in readme if re.match(r"  (%s)( |$)" % "|".join(map(re.escape, COMMAND_WORDS)), l)]

    # Each line's folder and the check of what the README says it does:
    # check(run) where run.rc, run.out, run.after(name), run.before(name).
    def exists_in(folder, name):
        def check(run):
            if not (folder / name).is_file():
                fail(f"{run.line}: there is no {name} in {folder}")
        return check

    def listed_in_sums(name):
        def check(run):
            sums = (unpacked / "SHA256SUMS.txt").read_bytes().decode("ascii")
            want = hashlib.sha256((unpacked / name).read_bytes()).hexdigest()
            if f"{want}  {name}\r\n" not in sums:
                fail(f"{run.line}: SHA256SUMS.txt has no line with {name}'s SHA-256 {want}")
        return check

    def sha256_shown(run):
        want = f"{hashlib.sha256(zip_path.read_bytes()).hexdigest()}  {zip_name}"
        if run.rc != 0 or run.out.decode().strip() != want:
            fail(f"{run.line}: exit {run.rc}, showed {run.out!r}, expected {want!r}")

    def version_shown(run):
        if run.rc != 0 or run.out.decode().strip() != f"weapons-dat {version}":
            fail(f"{run.line}: exit {run.rc}, printed {run.out!r}, expected the README's version {version}")

    def game_file_copied(run):
        if run.rc != 0 or run.after("Weapons.dat") != game_dat():
            fail(f"{run.line}: exit {run.rc}; Weapons.dat here is not the game's file")

    def sample_loaded(run):
        if run.rc != 0 or table(run.dump()) != table(sample):
            fail(f"{run.line}: exit {run.rc}; Weapons.dat does not hold the sample's table")

    def dumped(run):
        if run.rc != 0 or run.after("weapons.csv", folder=True) is None:
            fail(f"{run.line}: exit {run.rc}; no weapons.csv")
        elif table(run.after("weapons.csv", folder=True)) != table(run.dump()) or len(table(run.dump())) != 26:
            fail(f"{run.line}: weapons.csv is not the table of Weapons.dat, 26 weapons")

    def damage_raised(run):
        before, after = table(run.dump(before=True)), table(run.dump())
        expected, clamped = [], 0
        for row in before:
            row = dict(row)
            if int(row["ammo"]) >= 10:
                raised = (decimal.Decimal(row["damage"]) * decimal.Decimal("1.2")).quantize(decimal.Decimal(1), decimal.ROUND_HALF_UP)
                clamped += raised > 65535
                row["damage"] = str(min(raised, 65535))
            expected.append(row)
        if run.rc != 0 or after != expected:
            fail(f"{run.line}: exit {run.rc}, {run.out!r}; damage is not 20 % more for ammo >= 10, 65535 at most")
        elif not clamped:
            fail(f"{run.line}: no result reached 65535, so --clamp is not shown at work")

    def backed_up(run):
        before, after = table(run.dump(before=True)), table(run.dump())
        expected = [dict(row, ammo=str(int(row["ammo"]) + 5)) for row in before]
        if run.rc != 0 or after != expected:
            fail(f"{run.line}: exit {run.rc}, {run.out!r}; ammo is not 5 more everywhere")
        if run.after("Weapons.dat.~1~") != run.before("Weapons.dat"):
            fail(f"{run.line}: Weapons.dat.~1~ is not the file before the edit")
        # The line that names the backup, as the README shows it.
        said = [l for l in run.out.decode().splitlines() if "kept the old" in l]
        if not any(l.strip().endswith("kept the old Weapons.dat as Weapons.dat.~1~") for l in said):
            fail(f"{run.line}: printed {said}, not the README's \"kept the old Weapons.dat as Weapons.dat.~1~\"")

    def undone(run):
        if run.rc != 0 or run.after("Weapons.dat") != run.before("Weapons.dat.~1~"):
            fail(f"{run.line}: exit {run.rc}; Weapons.dat is not the file before the --backup edit")
        if run.after("Weapons.dat.~1~") is not None:
            fail(f"{run.line}: Weapons.dat.~1~ is still there")

    def typed(run):
        if run.rc != 0 or run.out != (unpacked / "weapons.csv").read_bytes():
            fail(f"{run.line}: exit {run.rc}; what it showed is not weapons.csv")

    known = {
        f"certutil -hashfile {zip_name} SHA256": (downloads, exists_in(downloads, zip_name)),
        f"type {zip_name}.sha256": (downloads, sha256_shown),
        "certutil -hashfile DatEditor.exe SHA256": (unpacked, listed_in_sums("DatEditor.exe")),
        "weapons-dat --version": (unpacked, version_shown),
        'copy "C:\\Games\\Vantrell\\Weapons.dat" .': (unpacked, game_file_copied),
        "weapons-dat load sample.csv -o Weapons.dat": (unpacked, sample_loaded),
        "weapons-dat dump Weapons.dat -o weapons.csv": (unpacked, dumped),
        'weapons-dat edit Weapons.dat "damage*=1.2" --where "ammo >= 10" --clamp -o Weapons.dat': (unpacked, damage_raised),
        'weapons-dat edit Weapons.dat "ammo+=5" --backup -o Weapons.dat': (unpacked, backed_up),
        "move /y Weapons.dat.~1~ Weapons.dat": (unpacked, undone),
        "chcp": (unpacked, None),
        "chcp 65001": (unpacked, None),
        "type weapons.csv": (unpacked, typed),
    }
    for line in lines:
        if line not in known and not any(line.startswith(w) for w in EXEMPT):
            fail(f"README.txt has the command line {line!r}, which this test doesn't know: add its check")
    for line in known:
        if line not in lines:
            fail(f"README.txt no longer has the command line {line!r}")

    # One console for every line; after each, the folder's Weapons.dat files
    # and a dump of Weapons.dat are kept in out/N.
    game = "C:\\Games\\Vantrell"
    tool = win(unpacked / "weapons-dat.exe")
    script = ["@echo off", f'mkdir "{game}" 2>nul', f'"{tool}" load "{win(unpacked / "sample.csv")}" -o "{game}\\Weapons.dat" >nul 2>&1',
              f'"{tool}" edit "{game}\\Weapons.dat" "val0=1" -o "{game}\\Weapons.dat" >nul 2>&1',
              f'copy /y "{game}\\Weapons.dat" "{win(out / "game-start.dat")}" >nul']
    # Known lines with a check, in order; an exempt one is checked, not run.
    runs = [(n, line, *known[line]) for n, line in enumerate(lines) if known.get(line, (None, None))[1]]
    for n, line, folder, _ in runs:
        if any(line.startswith(w) for w in EXEMPT):
            continue
        keep = win(out / str(n))
        script += [f'cd /d "{win(folder)}"', line.replace("%", "%%") + f' >"{keep}.out" 2>&1',
                   f'>"{keep}.rc" echo %errorlevel%', f'cd /d "{win(unpacked)}"', f'mkdir "{keep}"',
                   f'for %%f in (Weapons.dat*) do copy /y "%%f" "{keep}\\%%f" >nul',
                   f'if exist Weapons.dat "{tool}" dump Weapons.dat >"{keep}\\dump.csv" 2>nul']
    script += [f'copy /y "{game}\\Weapons.dat" "{win(out / "game-end.dat")}" >nul', f'rmdir /s /q "{game}"',
               'rmdir C:\\Games 2>nul', "exit /b 0"]
    (scratch / "readme.cmd").write_bytes(("\r\n".join(script) + "\r\n").encode("ascii"))
    # Into a file, not a pipe: a wineserver the run starts would hold a pipe open.
    with open(scratch / "cmd.log", "wb") as log:
        ran = subprocess.run([*runner, "cmd", "/c", win(scratch / "readme.cmd")], cwd=scratch,
                             stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, timeout=240)
    if ran.returncode != 0:
        fail(f"cmd /c readme.cmd exited {ran.returncode}: {(scratch / 'cmd.log').read_bytes()!r}")

    def game_dat():
        return (out / "game-start.dat").read_bytes()

    class Run:
        def __init__(self, n, line, previous):
            self.n, self.line, self.previous = n, line, previous
            rc = out / f"{n}.rc"
            self.rc = int(rc.read_text().strip()) if rc.is_file() else None
            self.out = (out / f"{n}.out").read_bytes() if (out / f"{n}.out").is_file() else b""

        def after(self, name, folder=False):
            path = (unpacked if folder else out / str(self.n)) / name
            return path.read_bytes() if path.is_file() else None

        def before(self, name):
            path = out / str(self.previous) / name
            return path.read_bytes() if self.previous is not None and path.is_file() else None

        def dump(self, before=False):
            path = out / str(self.previous if before else self.n) / "dump.csv"
            return path.read_bytes() if path.is_file() else b""

    previous = None
    for n, line, folder, check in runs:
        exempt = next((why for w, why in EXEMPT.items() if line.startswith(w)), None)
        if exempt:
            print(f"not run: {line} ({exempt})")
            check(Run(n, line, previous))
            continue
        print(f"ran in {folder.name}: {line}")
        run = Run(n, line, previous)
        if run.rc is None:
            fail(f"{line}: did not run")
        else:
            check(run)
        if folder == unpacked:
            previous = n
    if (out / "game-end.dat").read_bytes() != game_dat():
        fail("the game's Weapons.dat changed")
    for message in failures:
        print("FAIL: " + message)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
