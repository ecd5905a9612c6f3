#!/usr/bin/env python3
"""Every kind of JSON document the built weapons-dat writes, validated
against its schema in docs/schemas/ by a JSON Schema validator (draft
2020-12): a table of command lines, one or more of each kind, and a check
that every command taking --json has a line and every schema a document.
Beside it the fields a script branches on: schema_version read back,
merge's "by", a rename's "name" change in diff --json, and the outcome of a
write.

Usage: weapons_dat_schemas_test.py WEAPONS_DAT GOLDEN_CSV SCHEMAS_DIR SCRATCH_DIR
"""
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import unittest

import weapons_dat_runs
from weapons_dat_runs import path, read, run, write

try:
    import jsonschema
except ImportError:
    sys.exit("weapons_dat_schemas_test: needs python3-jsonschema (scripts/install-deps test)")

TOOL, GOLDEN, SCHEMAS, SCRATCH = (os.path.abspath(a) for a in sys.argv[1:5])
weapons_dat_runs.use(TOOL, SCRATCH)


def load_schemas():
    """Each schema by its file name, the name its $refs use."""
    schemas = {}
    for file in sorted(glob.glob(os.path.join(SCHEMAS, "*.schema.json"))):
        with open(file, encoding="utf-8") as f:
            schemas[os.path.basename(file)] = json.load(f)
    return schemas


SCHEMA_FILES = load_schemas()


def validator(name):
    """A draft 2020-12 validator of the schema `name`, its $refs to the
    others resolved by their file names."""
    schema = SCHEMA_FILES[name]
    jsonschema.Draft202012Validator.check_schema(schema)
    try:
        from referencing import Registry, Resource
        from referencing.jsonschema import DRAFT202012
        registry = Registry().with_resources(
            (file, Resource.from_contents(contents, default_specification=DRAFT202012))
            for file, contents in SCHEMA_FILES.items())
        return jsonschema.Draft202012Validator(schema, registry=registry)
    except ImportError:  # jsonschema before 4.18, as Debian 12 has it
        resolver = jsonschema.RefResolver(base_uri="", referrer=schema, store=dict(SCHEMA_FILES))
        return jsonschema.Draft202012Validator(schema, resolver=resolver)


# What each command line writes: the schema of its document (or of each line
# of a .jsonl), where it is (standard output or a file), and its exit status.
# The fixtures: W.dat the sample; balance.dat and heavy.dat mods of row 3's
# damage that conflict, balance.dat's ammo too; tail.dat a rename of row 2
# that changes its tail; edit.json an edit's change set of row 3, row2.json
# one of row 2, which tail.dat holds another weapon in.
CASES = [
    ("table", ["dump", "W.dat", "--json"], None, 0),
    ("table", ["dump", "W.dat", "-o", "t.json"], "t.json", 0),
    ("weapon", ["dump", "W.dat", "-o", "t.jsonl"], "t.jsonl", 0),
    ("table", ["show", "W.dat", "--where", "row < 3", "--columns", "damage,name_bytes", "--json"], None, 0),
    ("table", ["show", "W.dat", "--where", "row > 25", "--json"], None, 1),
    ("table", ["show", "tail.dat", "--ref", "v=W.dat", "--where", "row < 3", "--columns", "v.damage,v.name", "--json"],
     None, 0),
    ("table", ["load", "sample.csv", "-o", "l.json"], "l.json", 0),
    ("change-set", ["diff", "W.dat", "tail.dat", "--json"], None, 1),
    ("change-set", ["diff", "W.dat", "W.dat", "--json"], None, 0),
    ("check", ["check", "--json", "W.dat"], None, 0),
    ("check", ["check", "--json", "short.dat"], None, 1),
    ("edit-outcome", ["edit", "W.dat", "damage*=1.2", "name='Laser'", "--where", "row < 3", "--json"], None, 0),
    ("edit-outcome", ["edit", "W.dat", "damage=1", "--where", "row > 99", "--json"], None, 1),
    ("change", ["edit", "W.dat", "damage*=1.2", "--where", "row < 3", "--json", "-o", "e.jsonl"], "e.jsonl", 0),
    ("apply-outcome", ["apply", "W.dat", "edit.json", "-o", "a.dat", "--json"], None, 0),
    ("apply-outcome", ["apply", "heavy.dat", "edit.json", "-o", "a.dat", "--json"], None, 1),
    ("apply-outcome", ["apply", "heavy.dat", "edit.json", "-o", "a.dat", "--json", "--force"], None, 0),
    ("apply-outcome", ["apply", "tail.dat", "row2.json", "-o", "a.dat", "--json"], None, 1),
    ("merge-outcome", ["merge", "W.dat", "balance.dat", "heavy.dat", "-o", "m.dat", "--json"], None, 1),
    ("merge-outcome", ["merge", "W.dat", "balance.dat", "heavy.dat", "-o", "m.dat", "--json", "--prefer", "later",
                       "--backup"], None, 0),
    ("merge-report", ["merge", "W.dat", "balance.dat", "heavy.dat", "tail.dat", "-o", "m.dat", "--take",
                      "damage=heavy.dat", "--report", "r.json"], "r.json", 0),
    ("merge-report-field", ["merge", "W.dat", "balance.dat", "heavy.dat", "tail.dat", "-o", "m.dat", "--drop",
                            "heavy.dat:damage", "--report", "r.jsonl"], "r.jsonl", 0),
    ("error", ["dump", "missing.dat", "--json"], None, 2),
    ("error", ["diff", "--json", "W.dat"], None, 2),
]


def make_fixtures():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    shutil.copy(GOLDEN, path("sample.csv"))
    assert run("load", "sample.csv", "-o", "W.dat")[0] == 0
    write("short.dat", b"\x05\x00\x1a\x00" + bytes(100))
    for name, edits in (("balance.dat", ["damage=1000", "ammo=7"]), ("heavy.dat", ["damage=1200"])):
        assert run("edit", "W.dat", *edits, "--where", "row == 3", "-o", name)[0] == 0
    # Row 2 renamed, and its last byte after the NUL changed with it.
    dump = run("dump", "W.dat")[1].decode().split("\n")
    dump[3] = dump[3].replace(",Gun C14,", ",Laser,")[:-2] + "6A"
    write("tail.csv", "\n".join(dump))
    assert run("load", "tail.csv", "-o", "tail.dat")[0] == 0
    for name, row in (("edit.json", 3), ("row2.json", 2)):
        assert run("edit", "W.dat", "damage=5", "--where", f"row == {row}", "--json", "-o", name)[0] == 0


class Schemas(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        make_fixtures()

    def documents(self, out, where):
        """The document of a run, or each line of a .jsonl."""
        text = read(where) if where else out
        if where and where.endswith(".jsonl"):
            return [json.loads(line) for line in text.decode().splitlines()]
        return [json.loads(text)]

    def test_every_document_is_valid_by_its_schema(self):
        used = set()
        for kind, args, where, status in CASES:
            with self.subTest(args=args):
                for name in ("a.dat", "m.dat"):
                    if os.path.exists(path(name)):
                        os.remove(path(name))
                got, out, err = run(*args)
                self.assertEqual(got, status, err)
                if kind == "error" and not out.strip():
                    # A run that fails writes its error document only once
                    # that document is there; until then nothing at all.
                    continue
                file = kind + ".schema.json"
                self.assertIn(file, SCHEMA_FILES, f"no schema for the {kind} document")
                checker = validator(file)
                documents = self.documents(out, where)
                self.assertTrue(documents, "a document, or a line of one")
                for document in documents:
                    errors = [f"{'/'.join(map(str, e.absolute_path))}: {e.message}"
                              for e in checker.iter_errors(document)]
                    self.assertEqual(errors, [], json.dumps(document)[:400])
                    if not where or not where.endswith(".jsonl"):
                        self.assertEqual(next(iter(document)), "schema_version", "the first key")
                    else:
                        self.assertNotIn("schema_version", document, "a JSON Lines record carries none")
                used.add(file)
        self.assertEqual(sorted(set(SCHEMA_FILES) - used - {"error.schema.json"}), [], "schemas no document used")

    def test_every_command_with_json_has_a_line(self):
        commands = re.findall(r"^  (\S+) ", run("--help")[1].decode(), re.M)
        self.assertIn("dump", commands)
        covered = {args[0] for _, args, _, _ in CASES}
        for command in commands:
            usage = run("help", command)[1].decode().split("\n")[0]
            if "--json" in usage:
                self.assertIn(command, covered, f"{command} writes JSON that no line of CASES validates")

    def test_the_schemas_are_what_docs_name(self):
        with open(os.path.join(SCHEMAS, "..", "weapons-dat.md"), encoding="utf-8") as f:
            named = set(re.findall(r"schemas/([a-z-]+\.schema\.json)", f.read()))
        self.assertEqual(named, set(SCHEMA_FILES))

    def test_readers_take_version_1_or_none_and_refuse_another(self):
        table = json.loads(run("dump", "W.dat", "--json")[1])
        table["weapons"][3]["damage"] = 1000
        changes = json.loads(read("edit.json"))
        readers = [
            ("load", table, ["load", "-", "-o", "v.dat"]),
            ("show", table, ["show", "-", "--where", "row == 3", "--columns", "damage", "--csv"]),
            ("diff", table, ["diff", "W.dat", "-"]),
            ("a patch sheet", table, ["apply", "W.dat", "-", "-o", "v.dat"]),
            ("a change set", changes, ["apply", "W.dat", "-", "-o", "v.dat"]),
            ("--ref", table, ["edit", "W.dat", "damage=v.damage", "--ref", "v=v.json", "-o", "v.dat"]),
        ]
        for what, document, args in readers:
            for version, status in ((1, 0), (None, 0), (2, 2), ("1", 2)):
                with self.subTest(reader=what, version=version):
                    given = {k: v for k, v in document.items() if k != "schema_version"}
                    if version is not None:
                        given = {"schema_version": version, **given}
                    text = json.dumps(given).encode()
                    write("v.json", text)
                    got, out, err = run(*args, stdin=text)
                    expected = 1 if what == "diff" and status == 0 else status
                    self.assertEqual(got, expected, err)
                    if status == 2:
                        self.assertIn(f"schema_version {json.dumps(version)}: this weapons-dat reads version 1",
                                      err)
                    else:
                        self.assertNotIn("schema_version", err, "no note of an unknown key")

    def test_by_says_how_merge_decided(self):
        # damage conflicts (balance 1000, heavy 1200); ammo only balance changed.
        cases = [
            ([], 1, None, [], None),
            (["--take", "damage=heavy.dat"], 0, "take", ["heavy.dat"], "heavy.dat"),
            (["--prefer", "earlier"], 0, "prefer", ["balance.dat"], "balance.dat"),
            (["--drop", "balance.dat:damage"], 0, "drop", ["heavy.dat"], None),
        ]
        for options, status, by, source, took in cases:
            with self.subTest(options=options):
                got, out, err = run("merge", "W.dat", "balance.dat", "heavy.dat", "-o", "by.dat", "--json",
                                    "--report", "by.json", *options)
                self.assertEqual(got, status, err)
                fields = {f["column"]: f for f in json.loads(read("by.json"))["fields"]}
                self.assertEqual((fields["damage"]["by"], fields["damage"]["from"]), (by, source))
                self.assertEqual((fields["ammo"]["by"], fields["ammo"]["from"]), ("only", ["balance.dat"]))
                conflicts = json.loads(out)["conflicted"]
                if options[:1] == ["--drop"]:
                    self.assertEqual(conflicts, [])
                    continue
                (conflict,) = conflicts
                self.assertEqual((conflict["took"], conflict["by"]), (took, by))
        forced = json.loads(run("apply", "heavy.dat", "edit.json", "-o", "by.dat", "--json", "--force")[1])
        self.assertEqual([(c["took"], c["by"]) for c in forced["conflicted"]], [("edit.json", "force")])

    def test_a_rename_that_changes_the_tail_is_a_name_change(self):
        status, out, _ = run("diff", "W.dat", "tail.dat", "--json")
        self.assertEqual(status, 1)
        found = subprocess.run(["jq", "-c", '.changes[] | select(.column=="name")'], input=out, capture_output=True,
                               check=True).stdout
        self.assertEqual(json.loads(found), {"row": 2, "weapon": "Gun C14", "column": "name", "from": "Gun C14",
                                             "to": "Laser"})
        columns = [c["column"] for c in json.loads(out)["changes"]]
        self.assertEqual(columns, ["name", "name_bytes"], "the text, then all 16 bytes, as diff's lines")
        self.assertEqual(run("diff", "W.dat", "tail.dat")[1].decode().count("\n"), 2)
        # Applied, by the document or its lines, it is the file; a name that
        # disagrees with the bytes beside it is refused.
        write("tail.json", out)
        write("tail.jsonl", subprocess.run(["jq", "-c", ".changes[]"], input=out, capture_output=True,
                                           check=True).stdout)
        for changes in ("tail.json", "tail.jsonl"):
            with self.subTest(changes=changes):
                self.assertEqual(run("apply", "W.dat", changes, "-o", "t.dat")[0], 0)
                self.assertEqual(read("t.dat"), read("tail.dat"))
        wrong = json.loads(out)
        wrong["changes"][0]["to"] = "Sniper"
        write("wrong.json", json.dumps(wrong))
        self.assertEqual(run("apply", "W.dat", "wrong.json", "-o", "t.dat")[0:3:2],
                         (2, "wrong.json: change 1: row 2: name and name_bytes of change 0 give the name different "
                             "texts\n"))

    def test_the_outcome_of_the_write_is_in_the_document(self):
        for name in glob.glob(path("o.dat*")):
            os.remove(name)
        shutil.copy(path("W.dat"), path("o.dat"))
        steps = [
            # options, written, unchanged, a backup
            (["--dry-run"], False, False, False),
            ([], True, False, False),
            ([], False, True, False),
            (["--dry-run"], False, True, False),
        ]
        for options, written, unchanged, backup in steps:
            with self.subTest(options=options, written=written):
                got, out, err = run("apply", "o.dat", "edit.json", "-o", "o.dat", "--json", *options)
                self.assertEqual(got, 0, err)
                document = json.loads(out)
                self.assertEqual((document["written"], document["unchanged"], document["backup"]),
                                 (written, unchanged, None))
        shutil.copy(path("W.dat"), path("o.dat"))
        document = json.loads(run("merge", "o.dat", "balance.dat", "-o", "o.dat", "--json", "--backup")[1])
        self.assertEqual((document["written"], document["unchanged"]), (True, False))
        self.assertTrue(document["backup"].endswith("o.dat.~1~"), document["backup"])
        self.assertEqual(read("o.dat.~1~"), read("W.dat"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
