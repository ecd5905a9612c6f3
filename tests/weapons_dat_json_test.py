#!/usr/bin/env python3
"""The built weapons-dat's JSON as a script reads it: every --json output
parsed by Python's json and checked field by field against the CSV or text
form of the same run; JSON read back by load and apply, through jq too; and
JSON input with problems, each reported and nothing written.

Usage: weapons_dat_json_test.py WEAPONS_DAT GOLDEN_CSV SCRATCH_DIR
"""
import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import unittest

import weapons_dat_runs
from weapons_dat_runs import path, read, run

TOOL, GOLDEN, SCRATCH = (os.path.abspath(a) for a in sys.argv[1:4])
NUMBER_COLUMNS = None  # the golden header's, but name and name_bytes
weapons_dat_runs.use(TOOL, SCRATCH)


def csv_rows(text):
    return list(csv.DictReader(io.StringIO(text.decode())))


def cell_as_json(column, text):
    """A table's CSV cell as the JSON of the same run has it: numbers as numbers."""
    return text if column in ("name", "name_bytes") else int(text)


def change_as_json(line):
    """A change set's CSV line as its JSON has it: a name's values as texts."""
    name = line["column"] in ("name", "name_bytes")
    return {k: v if k in ("weapon", "column") or (name and k in ("from", "to")) else int(v) for k, v in line.items()}


class Json(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        global NUMBER_COLUMNS
        shutil.rmtree(SCRATCH, ignore_errors=True)
        os.makedirs(SCRATCH)
        shutil.copy(GOLDEN, path("sample.csv"))
        assert run("load", "sample.csv", "-o", "W.dat")[0] == 0
        header = read("sample.csv").decode().split("\n")[0].split(",")
        NUMBER_COLUMNS = [c for c in header if c not in ("name", "name_bytes")]
        # Row 1 renamed to a name of Windows-1252 letters, its stored bytes
        # after the NUL kept (a rename, in text); row 2's tail bytes changed
        # alone (in hex). other.dat renames row 1 and changes row 2's tail
        # otherwise: a conflict of each kind, and one of damage.
        for name, assignments, last_byte, extra in (("mod", ["name='Épée €uro'", "damage=1000"], "7A", {"ammo": "7"}),
                                                    ("other", ["name='Laser'", "damage=1200"], "7B", {})):
            assert run("edit", "W.dat", *assignments, "--where", "row == 1", "-o", f"{name}.dat")[0] == 0
            table = csv_rows(run("dump", f"{name}.dat")[1])
            table[2]["name_bytes"] = table[2]["name_bytes"][:-2] + last_byte
            table[2].update(extra)
            with open(path(f"{name}.csv"), "w", newline="") as f:
                writer = csv.DictWriter(f, fieldnames=header, lineterminator="\n")
                writer.writeheader()
                writer.writerows(table)
            assert run("load", f"{name}.csv", "-o", f"{name}.dat")[0] == 0

    def test_dump_has_every_cell_of_the_csv(self):
        for name in ("W.dat", "mod.dat"):
            status, out, err = run("dump", name, "--json")
            self.assertEqual((status, err), (0, ""))
            document = json.loads(out)
            self.assertEqual(list(document), ["schema_version", "weapons"])
            rows = csv_rows(run("dump", name)[1])
            self.assertEqual(len(document["weapons"]), len(rows))
            for weapon, row in zip(document["weapons"], rows):
                self.assertEqual(list(weapon), list(row), "keys in the CSV's column order")
                for column, text in row.items():
                    self.assertEqual(weapon[column], cell_as_json(column, text), f"{name} row {row['row']} {column}")
        accented = json.loads(run("dump", "mod.dat", "--json")[1])["weapons"][1]
        self.assertEqual(accented["name"], "Épée €uro")
        self.assertTrue(accented["name_bytes"].startswith("C9 70 E9 65 20 80 75 72 6F 00 62"))
        # -o writes the same bytes, and load reads them back to the same file.
        self.assertEqual(run("dump", "mod.dat", "--json", "-o", "mod.json")[0], 0)
        self.assertEqual(read("mod.json"), run("dump", "mod.dat", "--json")[1])
        self.assertEqual(run("load", "mod.json", "-o", "again.dat")[0], 0)
        self.assertEqual(read("again.dat"), read("mod.dat"))

    def test_diff_is_the_change_set_of_the_csv(self):
        status, out, err = run("diff", "W.dat", "mod.dat", "--json")
        self.assertEqual((status, err), (1, ""))
        changes = json.loads(out)["changes"]
        lines = csv_rows(run("diff", "--csv", "W.dat", "mod.dat")[1])
        self.assertEqual(len(changes), 4)
        self.assertEqual(len(lines), 4)
        for change, line in zip(changes, lines):
            self.assertEqual(list(change), ["row", "weapon", "column", "from", "to"])
            self.assertEqual(change, change_as_json(line))
        # A rename that keeps the tail as texts, a change of the tail as 16
        # bytes in hex, as the CSV.
        self.assertEqual((changes[0]["column"], changes[0]["from"], changes[0]["to"]), ("name", "Gun B7", "Épée €uro"))
        self.assertEqual(changes[2]["column"], "name_bytes")
        self.assertRegex(changes[2]["to"], r"^([0-9A-F]{2} ){15}7A$")
        equal = run("diff", "W.dat", "W.dat", "--json")
        self.assertEqual((equal[0], json.loads(equal[1])), (0, {"schema_version": 1, "changes": []}))

    def test_check_says_what_the_text_says(self):
        with open(path("short.dat"), "wb") as f:
            f.write(b"\x05\x00\x1a\x00" + bytes(100))
        for name, status in (("W.dat", 0), ("short.dat", 1)):
            text = run("check", name)
            got = run("check", "--json", name)
            self.assertEqual((got[0], text[0]), (status, status))
            document = json.loads(got[1])
            self.assertEqual(document["valid"], status == 0)
            expected = [] if status == 0 else text[1].decode().splitlines()
            self.assertEqual(document["problems"], expected)
        self.assertGreaterEqual(len(json.loads(run("check", "--json", "short.dat")[1])["problems"]), 2)

    def test_edit_counts_and_changes_are_the_runs_own(self):
        args = ["W.dat", "damage*=1.2", "name='Laser'", "--where", "name like 'gun ?1*'", "--clamp"]
        status, out, err = run("edit", *args, "--json")
        self.assertEqual(status, 0)
        document = json.loads(out)
        self.assertEqual(list(document), ["schema_version", "matched", "changed", "clamped", "changes"])
        summary = re.fullmatch(r"weapons-dat: (\d+) weapons match, (\d+) fields change, (\d+) clamped\n", err)
        self.assertTrue(summary, err)
        self.assertEqual([document[k] for k in ("matched", "changed", "clamped")], [int(n) for n in summary.groups()])
        lines = csv_rows(run("edit", *args, "--csv")[1])
        self.assertEqual(len(document["changes"]), document["changed"])
        self.assertEqual(len(lines), document["changed"])
        for change, line in zip(document["changes"], lines):
            self.assertEqual(change, change_as_json(line))
        # The preview written, and applied as a change set it is the edit.
        self.assertEqual(run("edit", *args, "--json", "-o", "edit.json")[0], 0)
        self.assertEqual(read("edit.json"), out)
        self.assertEqual(run("edit", *args, "-o", "edited.dat")[0], 0)
        self.assertEqual(run("apply", "W.dat", "edit.json", "-o", "applied.dat")[0], 0)
        self.assertEqual(read("applied.dat"), read("edited.dat"))
        status, none, _ = run("edit", "W.dat", "damage=1", "--where", "row > 99", "--json")
        self.assertEqual(status, 1)  # as grep, matching nothing
        self.assertEqual(json.loads(none), {"schema_version": 1, "matched": 0, "changed": 0, "clamped": 0, "changes": []})

    def test_apply_reads_json_by_name_and_on_standard_input(self):
        changes = run("diff", "W.dat", "mod.dat", "--json")[1]
        with open(path("changes.json"), "wb") as f:
            f.write(changes)
        self.assertEqual(run("apply", "W.dat", "changes.json", "-o", "by-name.dat")[0], 0)
        self.assertEqual(run("apply", "W.dat", "-", "-o", "by-stdin.dat", stdin=changes)[0], 0)
        self.assertEqual(read("by-name.dat"), read("mod.dat"))
        self.assertEqual(read("by-stdin.dat"), read("mod.dat"))
        # An output named .json is dump's JSON, and a table named so is read.
        self.assertEqual(run("apply", "W.dat", "changes.json", "-o", "applied.json")[0], 0)
        self.assertEqual(read("applied.json"), run("dump", "mod.dat", "--json")[1])
        self.assertEqual(run("diff", "applied.json", "mod.dat")[0], 0)

    def test_apply_and_merge_conflicts_as_their_messages_say(self):
        with open(path("changes.json"), "wb") as f:
            f.write(run("diff", "W.dat", "mod.dat", "--json")[1])
        # A rename of row 2 beside changes.json's change of its tail: one
        # conflict of a text and of bytes.
        with open(path("rename.json"), "wb") as f:
            f.write(run("edit", "W.dat", "name='Laser'", "--where", "row == 2", "--json")[1])

        def shown(column, value):
            return f'"{value}"' if column == "name" else str(value)

        cases = [
            # command, exit status, written, the conflicts' columns
            (["apply", "W.dat", "changes.json", "-o", "out.dat"], 0, True, []),
            # other.dat renamed row 1, so changes.json was made on another weapon there.
            (["apply", "other.dat", "changes.json", "-o", "out.dat"], 1, False, ["weapon", "name_bytes"]),
            (["apply", "W.dat", "changes.json", "rename.json", "-o", "out.dat"], 1, False, ["name_bytes"]),
            (["merge", "W.dat", "mod.dat", "other.dat", "-o", "out.dat"], 1, False, ["name", "damage", "name_bytes"]),
            (["merge", "W.dat", "mod.dat", "other.dat", "-o", "out.dat", "--prefer", "later"], 0, True,
             ["name", "damage", "name_bytes"]),
        ]
        for args, status, written, columns in cases:
            with self.subTest(args=args):
                if os.path.exists(path("out.dat")):
                    os.remove(path("out.dat"))
                got = run(*args, "--json")
                self.assertEqual(got[0], status, got[2])
                document = json.loads(got[1])
                self.assertEqual(document["written"], written)
                self.assertEqual(os.path.exists(path("out.dat")), written)
                self.assertEqual(document["file"], args[1])
                # One message a conflict, the same ones without --json, onto
                # no file again (one holding the result would be unchanged).
                if os.path.exists(path("out.dat")):
                    os.remove(path("out.dat"))
                text = run(*args)
                self.assertEqual(got[2], text[2])
                messages = [line for line in got[2].splitlines() if line.startswith("row ")]
                self.assertEqual(document["conflicts"], len(messages))
                self.assertEqual([c["column"] for c in document["conflicted"]], columns)
                for conflict, message in zip(document["conflicted"], messages):
                    if conflict["column"] == "weapon":
                        (want,) = conflict["wants"]
                        self.assertEqual(message, f'row {conflict["row"]}: the change set {want["source"]} is for '
                                                  f'"{want["weapon"]}", {args[1]} has "{conflict["has"]}"')
                        continue
                    # Each value in the column the message shows it in: a
                    # name quoted as text, bytes in hex; apply's with from.
                    line = (f'row {conflict["row"]} "{conflict["weapon"]}": {conflict["column"]}: {args[1]} has '
                            f'{shown(conflict["column"], conflict["has"])}')
                    for want in conflict["wants"]:
                        line += f', {want["source"]} '
                        if args[0] == "apply":
                            line += shown(want["column"], want["from"]) + " -> "
                        line += shown(want["column"], want["to"])
                    if conflict["took"] is not None:
                        line += f'; took {conflict["took"]}'
                    self.assertEqual(message, line)
                if written:
                    self.assertEqual(document["changed"], len(json.loads(run("diff", args[1], "out.dat",
                                                                             "--json")[1])["changes"]))

    def test_merge_report_as_json_is_the_csv_report(self):
        args = ["merge", "W.dat", "mod.dat", "other.dat", "-o", "out.dat", "--prefer", "later"]
        self.assertEqual(run(*args, "--report", "report.csv")[0], 0)
        self.assertEqual(run(*args, "--report", "report.json", "--json")[0], 0)
        lines = csv_rows(read("report.csv"))
        document = json.loads(read("report.json"))
        self.assertEqual(document["mods"], ["mod.dat", "other.dat"])
        self.assertEqual(len(document["fields"]), len(lines))
        # The name as merge takes it: a line of the texts, one of the tails.
        self.assertEqual([(line["row"], line["column"]) for line in lines if line["column"].startswith("name")],
                         [("1", "name"), ("2", "name_bytes")])
        for field, line in zip(document["fields"], lines):
            name = line["column"].startswith("name")
            value = (lambda text: text) if name else (lambda text: int(text))
            self.assertEqual((field["row"], field["weapon"], field["column"]),
                             (int(line["row"]), line["weapon"], line["column"]))
            self.assertEqual(field["base"], value(line["base"]))
            self.assertEqual(field["mods"], [value(line[m]) if line[m] != "" else None for m in document["mods"]])
            self.assertEqual(field["result"], value(line["result"]))
            self.assertEqual(field["from"], [] if line["from"] == "base" else line["from"].split(";"))

    def test_json_lines_are_the_documents_objects(self):
        # A .jsonl name: the objects of the document's one list, one a line,
        # with nothing around them; the counts and the mods' names are gone.
        merge = ["merge", "W.dat", "mod.dat", "other.dat", "-o", "out.dat", "--prefer", "later"]
        edit = ["edit", "W.dat", "damage*=1.2", "--where", "row < 3", "--json", "-o"]
        for args, document, lines, key in ((["dump", "mod.dat", "-o"], "t.json", "t.JSONL", "weapons"),
                                           (edit, "c.json", "c.jsonl", "changes"),
                                           (merge + ["--report"], "r.json", "r.jsonl", "fields")):
            with self.subTest(args=args):
                self.assertEqual(run(*args, document)[0], 0)
                self.assertEqual(run(*args, lines)[0], 0)
                text = read(lines).decode()
                self.assertTrue(text.endswith("}\n"))
                objects = [json.loads(line) for line in text.split("\n")[:-1]]
                self.assertEqual(objects, json.loads(read(document))[key])

    def test_jq_changes_one_field(self):
        shutil.copy(path("W.dat"), path("jq.dat"))
        pipeline = (f"'{TOOL}' dump jq.dat --json | "
                    "jq '(.weapons[] | select(.name == \"Gun D21\") | .damage) = 1000' | "
                    f"'{TOOL}' load - -o jq.dat")
        done = subprocess.run(["bash", "-o", "pipefail", "-c", pipeline], cwd=SCRATCH, capture_output=True)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        diff = run("diff", "W.dat", "jq.dat")
        self.assertEqual(diff[1].decode(), 'row 3 "Gun D21": damage 10524 -> 1000\n')

    def test_a_rename_in_name_alone_is_taken_as_from_a_csv(self):
        # name is the text and name_bytes only the tail: jq's rename keeps
        # the tail, its name_bytes' own text not used and that said, as load
        # says it of the same edit in a CSV.
        renamed = subprocess.run(["jq", '.weapons[2].name = "Laser"'], input=run("dump", "W.dat", "--json")[1],
                                 capture_output=True, check=True).stdout
        with open(path("renamed.json"), "wb") as f:
            f.write(renamed)
        table = csv_rows(run("dump", "W.dat")[1])
        table[2]["name"] = "Laser"
        with open(path("renamed.csv"), "w", newline="") as f:
            writer = csv.DictWriter(f, fieldnames=list(table[0]), lineterminator="\n")
            writer.writeheader()
            writer.writerows(table)
        from_json = run("load", "renamed.json", "-o", "from-json.dat")
        from_csv = run("load", "renamed.csv", "-o", "from-csv.dat")
        self.assertEqual((from_json[0], from_csv[0]), (0, 0))
        note = 'name "Laser" taken; name_bytes\' own text "Gun C14" was not used\n'
        self.assertEqual(from_json[2], "renamed.json: weapon 2: " + note)
        self.assertEqual(from_csv[2], "renamed.csv:4: row 2: " + note)
        self.assertEqual(read("from-json.dat"), read("from-csv.dat"))
        change = json.loads(run("diff", "W.dat", "from-json.dat", "--json")[1])["changes"]
        self.assertEqual(change, [{"row": 2, "weapon": "Gun C14", "column": "name", "from": "Gun C14", "to": "Laser"}])

    def test_json_input_problems_are_all_said_and_nothing_written(self):
        base = json.loads(run("dump", "W.dat", "--json")[1])

        def table(*edits):
            document = json.loads(json.dumps(base))
            for edit in edits:
                edit(document["weapons"])
            return json.dumps(document).encode()

        def set_(at, key, value):
            return lambda weapons: weapons[at].__setitem__(key, value)

        cases = [
            ("out of range, a text, a fraction, a name too long, a key missing",
             table(set_(3, "damage", 70000), set_(4, "ammo", "12 rounds"), set_(5, "id", 1.5),
                   set_(6, "name", "A" * 17), lambda w: w[7].pop("range")),
             ["weapon 3: damage: expected a whole number in 0..65535, got 70000",
              'weapon 4: ammo: expected a whole number in 0..65535, got "12 rounds"',
              "weapon 5: id: expected a whole number in -128..127, got 1.5",
              'weapon 6: name: a name has at most 16 characters, got 17: "AAAAAAAAAAAAAAAAA"',
              "weapon 7: range: missing"]),
            ("a row twice, so one missing; name_bytes not hex",
             table(set_(1, "row", 0), set_(2, "name_bytes", "Laser")),
             ["weapon 1: row 0 again: weapon 0 has it too",
              'weapon 2: name_bytes: expected 16 bytes in hex or nothing, got "Laser"',
              "no weapon for row 1"]),
            ("a character Windows-1252 lacks, a weapon that isn't an object",
             table(set_(0, "name", "Gun \u2192"), lambda w: w.__setitem__(9, [1, 2])),
             ['weapon 0: name: U+2192 "\u2192" is not in Windows-1252, the names\' encoding: "Gun \u2192"',
              "weapon 9: expected an object of the weapon's columns, got an array",
              "no weapon for row 9"]),
            ("not JSON", b'{"weapons": [',
             ["not JSON: parse error at line 1, column 14: syntax error while parsing value - unexpected end of "
              "input; expected '[', '{', or a literal"]),
            ("a change set where a table belongs", b'{"changes": []}',
             ["expected the weapon table: an object with a weapons array, as dump --json writes, an array of "
              "weapons or one a line, got a change set, which apply reads"]),
            ("a table's list that isn't an array", b'{"weapons": {}}',
             ["expected the weapon table: an object with a weapons array, as dump --json writes, an array of "
              "weapons or one a line, got weapons: {}"]),
        ]
        for what, text, problems in cases:
            with self.subTest(what):
                with open(path("bad.json"), "wb") as f:
                    f.write(text)
                shutil.copy(path("W.dat"), path("target.dat"))
                for source, stdin, shown in (("bad.json", b"", "bad.json"), ("-", text, "standard input")):
                    status, out, err = run("load", source, "-o", "target.dat", stdin=stdin)
                    self.assertEqual((status, out), (2, b""), err)
                    self.assertEqual(err.splitlines(), [f"{shown}: {p}" for p in problems])
                    self.assertEqual(read("target.dat"), read("W.dat"))

    def test_change_set_problems_are_all_said_and_nothing_written(self):
        changes = json.loads(run("diff", "W.dat", "mod.dat", "--json")[1])["changes"]
        changes[1]["to"] = 70000
        changes[3]["column"] = "dammage"
        changes.append(dict(changes[0]))
        del changes[0]["weapon"]
        with open(path("bad-changes.json"), "w") as f:
            json.dump({"changes": changes}, f)
        status, out, err = run("apply", "W.dat", "bad-changes.json", "-o", "never.dat")
        self.assertEqual(status, 2)
        self.assertEqual(err.splitlines(), [
            "bad-changes.json: change 0: weapon: missing",
            "bad-changes.json: change 1: to: expected a whole number in 0..65535, got 70000",
            'bad-changes.json: change 3: column: no such column: "dammage"; did you mean damage?',
        ])
        self.assertFalse(os.path.exists(path("never.dat")))
        changes = json.loads(run("diff", "W.dat", "mod.dat", "--json")[1])["changes"]
        changes.append(changes[1])
        status, out, err = run("apply", "W.dat", "-", "-o", "never.dat", stdin=json.dumps({"changes": changes}).encode())
        self.assertEqual((status, err), (2, "standard input: change 4: row 1: damage: changed by change 1 already\n"))
        self.assertFalse(os.path.exists(path("never.dat")))

    def test_a_whole_number_in_any_json_form_is_that_number(self):
        # Each number of the dump written as scripts write them: 10524.0
        # (Python's float), 1.0524e4, 105240e-1, and 0 as -0 or 0e5; the
        # same file comes back.
        def forms(n):
            if n == 0:
                return ["0.0", "-0", "0e5"]
            digits = str(abs(n))
            sign = "-" if n < 0 else ""
            return [f"{n}.0", f"{sign}{digits[0]}.{digits[1:] or '0'}e{len(digits) - 1}", f"{n}0e-1"]

        weapons = json.loads(run("dump", "W.dat", "--json")[1])["weapons"]
        text = "{\"weapons\": [" + ", ".join(
            "{" + ", ".join(f'"{k}": ' + (json.dumps(v) if isinstance(v, str) else forms(v)[(row + i) % 3])
                            for i, (k, v) in enumerate(weapon.items())) + "}"
            for row, weapon in enumerate(weapons)) + "]}"
        self.assertIn('"damage": 10524.0', text)
        status, _, err = run("load", "-", "-o", "forms.dat", stdin=text.encode())
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(read("forms.dat"), read("W.dat"))

    def test_hostile_json_is_refused_in_one_short_line(self):
        mib = 1 << 20
        table = run("dump", "W.dat", "--json")[1].decode()
        changes = run("diff", "W.dat", "mod.dat", "--json")[1].decode()
        number = '{"weapons": [{"damage": ' + "9" * (mib - 30) + "}]}"
        cases = [
            # command, document, its one problem
            ("load", '{"weapons": [' + ",".join(["{}"] * ((mib - 16) // 3)) + "]}",
             "more than 26 weapons: the table has 26"),
            ("load", "[" * (mib // 2) + "]" * (mib // 2), "nested more than 8 levels deep"),
            ("load", number, 'weapon 0: damage: expected a whole number in 0..65535, got "' + "9" * 60 +
             f'"\u2026 ({mib - 30} characters)'),
            ("load", table.replace('"damage": 10524', '"damage": 2.9999999999999999'),
             "weapon 3: damage: expected a whole number in 0..65535, got 2.9999999999999999"),
            ("load", table.replace('"damage": 10524', '"damage": 18446744073709551616'),
             "weapon 3: damage: expected a whole number in 0..65535, got 18446744073709551616"),
            ("load", table.replace('"damage": 10524', '"damage": 10524, "damage": 1000'),
             'weapon 3: the key "damage" is given twice'),
            ("apply", '{"changes": [' + ",".join(["{}"] * 677) + "]}",
             "more than 676 changes: a change set has at most one for each column of each weapon"),
            ("apply", changes.replace('"to": 1000', '"to": 1000.00000000000001'),
             "change 1: to: expected a whole number in 0..65535, got 1000.00000000000001"),
            ("apply", changes.replace('"to": 1000', '"to": 1000, "to": 1200'), 'change 1: the key "to" is given twice'),
        ]
        for command, text, problem in cases:
            with self.subTest(problem):
                self.assertLessEqual(len(text), mib)
                with open(path("hostile.json"), "w") as f:
                    f.write(text)
                shutil.copy(path("W.dat"), path("target.dat"))
                args = ["load", "hostile.json"] if command == "load" else ["apply", "target.dat", "hostile.json"]
                status, out, err = run(*args, "-o", "target.dat")
                self.assertEqual((status, out), (2, b""))
                self.assertEqual(err, f"hostile.json: {problem}\n")
                self.assertLess(len(err), 200)
                self.assertEqual(read("target.dat"), read("W.dat"))

    def test_unknown_keys_are_named_at_every_level(self):
        table = json.loads(run("dump", "W.dat", "--json")[1])
        table["by"] = {"tool": "hand"}
        table["weapons"][3]["note"] = "buffed"
        changes = json.loads(run("diff", "W.dat", "mod.dat", "--json")[1])
        changes["why"] = [1]
        changes["changes"][0]["reason"] = None
        for args, document, notes in (
                (["load", "in.json", "-o", "keys.dat"], table,
                 ['the key "by" is not one dump --json writes: ignored',
                  'the key "note" is not one of the weapon table\'s columns: ignored']),
                (["apply", "W.dat", "in.json", "-o", "keys.dat"], changes,
                 ['the key "why" is not one diff --json or edit --json writes: ignored',
                  'the key "reason" is not one of a change\'s (row, weapon, column, from, to): ignored'])):
            with self.subTest(args[0]):
                with open(path("in.json"), "w") as f:
                    json.dump(document, f)
                status, _, err = run(*args)
                self.assertEqual((status, err.splitlines()), (0, [f"in.json: {note}" for note in notes]))
                self.assertEqual(read("keys.dat"), read("W.dat" if args[0] == "load" else "mod.dat"))

    def test_windows_powershell_json_is_read(self):
        # Windows PowerShell's Out-File: UTF-16 with its byte-order mark, CRLF.
        text = json.dumps(json.loads(run("dump", "mod.dat", "--json")[1]), indent=4, ensure_ascii=False)
        data = "\ufeff".encode("utf-16-le") + text.replace("\n", "\r\n").encode("utf-16-le")
        status, out, err = run("load", "-", "-o", "ps.dat", stdin=data)
        self.assertEqual(status, 0, err)
        self.assertEqual(err, "standard input: UTF-16 little-endian (by its byte-order mark), converted to UTF-8\n")
        self.assertEqual(read("ps.dat"), read("mod.dat"))

    def jq(self, program, data):
        """jq -c PROGRAM over `data`: each value it prints, parsed."""
        done = subprocess.run(["jq", "-c", program], input=data, capture_output=True, check=True)
        return [json.loads(line) for line in done.stdout.decode().splitlines()]

    def test_a_run_that_fails_writes_the_error_document_alone(self):
        os.makedirs(path("folder"), exist_ok=True)
        shutil.copy(path("W.dat"), path("taken.dat"))
        with open(path("neither.csv"), "w") as f:
            f.write("a,b\n1,2\n")
        with open(path("short.dat"), "wb") as f:
            f.write(b"\x05\x00\x1a\x00" + bytes(100))
        # Two bad cells: row 2's damage on line 4, row 5's ammo on line 7.
        table = read("sample.csv").decode().split("\n")
        for line, column, value in ((4, 6, "lots"), (7, 5, "-1")):
            cells = table[line - 1].split(",")
            cells[column] = value
            table[line - 1] = ",".join(cells)
        with open(path("bad.csv"), "w") as f:
            f.write("\n".join(table))
        with open(path("bad.jsonl"), "w") as f:
            f.write('{"row": 3, "damage": 1000}\n{"row": 5, "damage": "lots"}\n')
        bad_cells = [("bad.csv", 4, 2, "damage"), ("bad.csv", 7, 5, "ammo")]
        cases = [
            # command, code, each problem's file, line, row and column
            (["dump", "missing.dat", "--json"], "cannot_read", []),
            (["apply", "W.dat", "missing.json", "-o", "x.dat", "--json"], "cannot_read", []),
            (["diff", "short.dat", "W.dat", "--json"], "not_a_weapons_dat", []),
            (["diff", "bad.csv", "W.dat", "--json"], "bad_table", bad_cells),
            (["show", "bad.csv", "--jsonl"], "bad_table", bad_cells),
            (["apply", "W.dat", "bad.jsonl", "-o", "x.dat", "--json"], "bad_table", [("bad.jsonl", 2, None, None)]),
            (["apply", "W.dat", "neither.csv", "-o", "x.dat", "--json"], "bad_table",
             [("neither.csv", 1, None, None)]),
            (["edit", "W.dat", "damage*=", "--json"], "bad_formula", []),
            (["show", "W.dat", "--where", "damage = 1", "--jsonl"], "bad_formula", []),
            (["edit", "W.dat", "damage=damage*1000", "--json"], "bad_formula", []),  # past the column's range
            (["dump", "W.dat", "--json", "--bogus"], "usage", []),
            (["load", "mod.csv", "-o", "x.dat", "--json"], "usage", []),  # a command without --json
            (["--json", "dump", "W.dat"], "usage", []),  # no command named so
            (["diff", "W.dat", "mod.dat", "--json", "--jsonl"], "usage", []),
            (["merge", "W.dat", "mod.dat", "-o", "x.dat", "--report", "-", "--json"], "usage", []),
            (["dump", "W.dat", "--json", "-o", "taken.dat"], "cannot_write", []),  # a Weapons.dat's place
            (["merge", "W.dat", "mod.dat", "-o", "folder", "--json"], "cannot_write", []),
        ]
        for args, code, problems in cases:
            with self.subTest(args=args):
                status, out, err = run(*args)
                self.assertEqual(status, 2, err)
                (document,) = self.jq(".", out)
                self.assertEqual(list(document), ["schema_version", "error"])
                self.assertEqual(document["schema_version"], 1)
                self.assertEqual(self.jq(".error.code", out), [code])
                first = err.splitlines()[0]
                self.assertEqual(self.jq(".error.message", out), [first.removeprefix("weapons-dat: ")])
                self.assertEqual(self.jq("[.error.problems[] | [.file, .line, .row, .column]]", out),
                                 [[list(p) for p in problems]])
                if problems:
                    # Each problem's words are its line's, after its place.
                    said = err.splitlines()
                    for problem in document["error"]["problems"]:
                        self.assertTrue(any(line.startswith(problem["file"] + ":") and
                                            line.endswith(": " + problem["message"]) for line in said), problem)
                self.assertFalse(os.path.exists(path("x.dat")))
        self.assertEqual(read("taken.dat"), read("W.dat"))
        # Past 100 problems the rest are counted, in the document as on
        # standard error.
        lines = read("sample.csv").decode().split("\n")
        with open(path("worse.csv"), "w") as f:
            f.write("\n".join(lines[:1] + [re.sub(r",\d+,\d+,\d+,\d+,\d+,", ",a,b,c,d,e,", line, count=1)
                                         for line in lines[1:] if line]) + "\n")
        status, out, err = run("diff", "worse.csv", "W.dat", "--json")
        problems = self.jq(".error.problems[]", out)
        self.assertEqual((status, len(problems)), (2, 101))
        self.assertEqual(problems[-1], {"file": "worse.csv", "line": None, "row": None, "column": None,
                                        "message": err.splitlines()[-1]})
        self.assertRegex(problems[-1]["message"], r"^\u2026 and 30 more problems$")
        # check's answers "valid" all the same.
        status, out, _ = run("check", "--json", "missing.dat")
        self.assertEqual((status, self.jq(".valid, .error.code", out)), (2, [False, "cannot_read"]))
        # After --, --json is a file's name; without JSON asked for, the
        # failure is on standard error alone.
        for args in (["dump", "--", "--json"], ["dump", "missing.dat"]):
            status, out, err = run(*args)
            self.assertEqual((status, out), (2, b""), err)

    def test_a_run_whose_answer_is_no_keeps_its_document(self):
        cases = [
            (["diff", "W.dat", "mod.dat", "--json"], "changes"),
            (["check", "--json", "short.dat"], "problems"),
            (["edit", "W.dat", "damage=1", "--where", "row > 99", "--json"], "changes"),
            (["merge", "W.dat", "mod.dat", "other.dat", "-o", "x.dat", "--json"], "conflicted"),
        ]
        with open(path("short.dat"), "wb") as f:
            f.write(b"\x05\x00\x1a\x00" + bytes(100))
        for args, key in cases:
            with self.subTest(args=args):
                status, out, err = run(*args)
                self.assertEqual(status, 1, err)
                (document,) = self.jq(".", out)
                self.assertIn(key, document)
                self.assertNotIn("error", document)

    def test_jsonl_is_the_documents_list_as_jq_prints_it(self):
        cases = [
            (["dump", "mod.dat"], ".weapons[]", 0),
            (["show", "mod.dat", "--where", "row < 3", "--columns", "damage,name_bytes"], ".weapons[]", 0),
            (["show", "mod.dat", "--where", "row > 99"], ".weapons[]", 1),
            (["diff", "W.dat", "mod.dat"], ".changes[]", 1),
            (["diff", "W.dat", "W.dat"], ".changes[]", 0),
        ]
        for args, each, status in cases:
            with self.subTest(args=args):
                document = run(*args, "--json")
                lines = run(*args, "--jsonl")
                self.assertEqual((document[0], lines[0]), (status, status), lines[2])
                self.assertEqual(lines[2], document[2])
                listed = subprocess.run(["jq", "-c", each], input=document[1], capture_output=True, check=True)
                self.assertEqual(lines[1], listed.stdout)
        # The flag says the form whatever -o's name: JSON Lines in t.json.
        self.assertEqual(run("dump", "mod.dat", "--jsonl", "-o", "t.json")[0], 0)
        self.assertEqual(read("t.json"), run("dump", "mod.dat", "--jsonl")[1])
        self.assertEqual(len(read("t.json").decode().splitlines()), 26)

    # The shapes modders' tools write: each JSON input against the CSV that
    # says the same thing, the results compared byte for byte.

    def write(self, name, data):
        with open(path(name), "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)

    @staticmethod
    def lines(records, end="\n"):
        return "".join(json.dumps(r, ensure_ascii=False) + end for r in records)

    @staticmethod
    def texts(records):
        """Every value a text, as Miller's --infer-none writes them."""
        return [{k: str(v) for k, v in r.items()} for r in records]

    def test_each_shape_of_a_table_is_its_csv(self):
        weapons = json.loads(run("dump", "mod.dat", "--json")[1])["weapons"]
        assert run("load", "mod.csv", "-o", "from-csv.dat")[0] == 0
        bom = "\ufeff"
        cases = [
            ("document.json", json.dumps({"weapons": weapons})),
            ("array.json", json.dumps(weapons, indent=2)),
            ("lines.jsonl", self.lines(weapons)),
            ("lines.json", bom + self.lines(weapons, "\r\n") + "\r\n"),  # a BOM, CRLF, an empty line at the end
            ("reversed.jsonl", self.lines(reversed(weapons)) + "\n"),  # placed by row
            ("texts.json", json.dumps(self.texts(weapons))),
            ("texts.jsonl", self.lines(self.texts(weapons))),
        ]
        for name, text in cases:
            with self.subTest(name):
                self.write(name, text)
                for source, stdin in ((name, b""), ("-", text.encode())):
                    if os.path.exists(path("shape.dat")):
                        os.remove(path("shape.dat"))
                    status, _, err = run("load", source, "-o", "shape.dat", stdin=stdin)
                    self.assertEqual((status, err), (0, ""))
                    self.assertEqual(read("shape.dat"), read("from-csv.dat"))
                # Every command that reads a table: diff, show and edit --ref.
                self.assertEqual(run("diff", "mod.csv", name)[:2], (0, b""))
                self.assertEqual(run("show", name, "--where", "row < 3"), run("show", "mod.csv", "--where", "row < 3"))
                ref = ["edit", "W.dat", "damage=m.damage", "--where", "m.ammo == 7 or m.name == 'Épée €uro'", "-o"]
                self.assertEqual(run(*ref, "by-json.dat", "--ref", f"m={name}")[0], 0)
                self.assertEqual(run(*ref, "by-csv.dat", "--ref", "m=mod.csv")[0], 0)
                self.assertEqual(read("by-json.dat"), read("by-csv.dat"))

    def test_each_shape_of_a_patch_sheet_or_change_set_is_its_csv(self):
        # Row 1 is "Gun B7" in W.dat, "Laser" in other.dat: the weapon key is
        # checked as a change set's. Row 5 renames, keeping its tail.
        sheet = [{"row": 3, "weapon": "Gun D21", "damage": 1000}, {"row": 5, "name": "Épée", "ammo": 7},
                 {"row": 1, "weapon": "Gun B7", "val3": 9}]
        csv_sheet = "row,weapon,damage,name,ammo,val3\n3,Gun D21,1000,,,\n5,,,Épée,7,\n1,Gun B7,,,,9\n"
        # Miller's rows of that CSV: every column, an empty cell an empty text.
        columns = csv_sheet.split("\n")[0].split(",")
        cells = [dict(zip(columns, line.split(","))) for line in csv_sheet.split("\n")[1:-1]]
        changes = json.loads(run("diff", "W.dat", "mod.dat", "--json")[1])["changes"]
        self.write("sheet.csv", csv_sheet)
        self.write("changes.csv", run("diff", "--csv", "W.dat", "mod.dat")[1])
        cases = [
            # input, the CSV it says the same as
            ("sheet.json", json.dumps({"weapons": sheet}), "sheet.csv"),
            ("sheet-array.json", json.dumps(sheet), "sheet.csv"),
            ("sheet.jsonl", self.lines(sheet), "sheet.csv"),
            ("sheet-crlf.jsonl", "\ufeff" + self.lines(sheet, "\r\n") + "\r\n", "sheet.csv"),
            ("sheet-texts.json", json.dumps(self.texts(cells), ensure_ascii=False), "sheet.csv"),
            ("sheet-texts.jsonl", self.lines(cells), "sheet.csv"),
            ("changes-array.json", json.dumps(changes), "changes.csv"),
            ("changes.jsonl", self.lines(changes), "changes.csv"),
            ("changes-texts.jsonl", "\ufeff" + self.lines(self.texts(changes), "\r\n") + "\n", "changes.csv"),
        ]
        for name, text, same in cases:
            with self.subTest(name):
                self.write(name, text)
                for target in ("W.dat", "other.dat"):
                    by_csv = run("apply", target, same, "-o", "by-csv.dat")
                    by_json = run("apply", target, name, "-o", "by-json.dat")
                    self.assertEqual(by_json[0], by_csv[0], by_json[2])
                    self.assertEqual(by_json[2], by_csv[2].replace(same, name))
                    if by_csv[0] == 0:
                        self.assertEqual(read("by-json.dat"), read("by-csv.dat"))
                    for out in ("by-csv.dat", "by-json.dat"):
                        if os.path.exists(path(out)):
                            os.remove(path(out))
        # One row alone is a sheet of one line.
        self.write("one.json", json.dumps(sheet[0]))
        self.write("one.csv", "row,weapon,damage\n3,Gun D21,1000\n")
        self.assertEqual(run("apply", "W.dat", "one.json", "-o", "by-json.dat")[0], 0)
        self.assertEqual(run("apply", "W.dat", "one.csv", "-o", "by-csv.dat")[0], 0)
        self.assertEqual(read("by-json.dat"), read("by-csv.dat"))

    def test_json_of_other_shapes_refused_as_it_is_wrong(self):
        weapons = json.loads(run("dump", "W.dat", "--json")[1])["weapons"]
        change = {"row": 3, "weapon": "Gun D21", "column": "ammo", "from": 9547, "to": 7}
        many_changes = [dict(change, row=r % 26, column=f"val{r // 26}") for r in range(677)]
        cases = [
            # command, the input, what it says, after the file's name
            ("apply", self.lines([{"row": 3, "damage": 1000}, change]),
             [':2: a change (it has "column") among weapon rows']),
            ("apply", json.dumps([change, {"row": 5, "ammo": 7}]),
             [": change 1: a weapon row (it has none of column, from and to) among changes"]),
            ("load", self.lines([change]), [':1: expected weapons, got a change (it has "column")']),
            ("load", json.dumps({"changes": [change]}),
             [": expected the weapon table: an object with a weapons array, as dump --json writes, an array of "
              "weapons or one a line, got a change set, which apply reads"]),
            ("apply", self.lines([{"row": 3, "damage": 1000}, {"row": 4, "ammo": "12 rounds"},
                                  {"row": 5, "name": 1000}, {"row": 6, "weapon": 7}, {"row": "3", "id": "1"}]),
             [':2: ammo: expected a whole number in 0..65535, got "12 rounds"',
              ":3: name: expected the name as a text, got 1000",
              ":4: weapon: expected the name as a text, got 7",
              ":5: row 3 again: line 1 sets it too"]),
            ("load", self.lines(weapons[:3]).replace('"Gun B7"', "7") + "\n" + self.lines(weapons[3:]),
             [":2: name: expected the name as a text, got 7"]),
            ("load", self.lines(weapons + [weapons[0]]), [":27: more than 26 weapons: the table has 26"]),
            ("apply", json.dumps(weapons + [weapons[0]]), [": more than 26 weapons: the table has 26"]),
            ("apply", self.lines(many_changes),
             [":677: more than 676 changes: a change set has at most one for each column of each weapon"]),
            ("apply", self.lines([{"row": 3, "damage": 1}, {"row": 4, "x": [[[[[[[[1]]]]]]]]}]),
             [":2: nested more than 8 levels deep"]),
            ("apply", self.lines([{"row": 3}, {f"k{i}": 0 for i in range(65)}]), [":2: an object of more than 64 keys"]),
            ("apply", '{"row": 3}\n{"row": 4, "row": 5}\n', [':2: the key "row" is given twice']),
            ("apply", '{"row": 3}\n{"row": 4, "damage": 1e400}\n', [":2: damage: expected a whole number in 0..65535, got 1e400"]),
            ("load", self.lines(weapons[:1]) + '{"row": 1,\n',
             [":2: not JSON: parse error at column 11: syntax error while parsing object key - unexpected end of "
              "input; expected string literal"]),
            # jq without -c: objects over many lines, one after another.
            ("load", "".join(json.dumps(w, indent=2) + "\n" for w in weapons),
             [": not JSON: parse error at line 30, column 1: syntax error while parsing value - unexpected '{'; "
              "expected end of input (JSON Lines hold one object a line, as jq -c writes them)"]),
        ]
        for command, text, problems in cases:
            with self.subTest(problems[0]):
                self.write("bad.jsonl", text)
                shutil.copy(path("W.dat"), path("target.dat"))
                args = ["load", "bad.jsonl"] if command == "load" else ["apply", "target.dat", "bad.jsonl"]
                status, out, err = run(*args, "-o", "target.dat")
                self.assertEqual((status, out), (2, b""), err)
                self.assertEqual(err.splitlines(), ["bad.jsonl" + p for p in problems])
                self.assertEqual(read("target.dat"), read("W.dat"))

    @unittest.skipUnless(shutil.which("jq") and shutil.which("mlr"), "needs jq and Miller (mlr)")
    def test_jq_and_miller_output_is_read_as_its_csv(self):
        self.write("sheet.csv", "row,weapon,damage,name\n3,Gun D21,1000,\n5,,,Épée\n")
        assert run("apply", "W.dat", "sheet.csv", "-o", "sheet.dat")[0] == 0
        self.write("changes.csv", run("diff", "--csv", "W.dat", "mod.dat")[1])
        self.write("changes.json", run("diff", "W.dat", "mod.dat", "--json")[1])
        tool = f"'{TOOL}'"
        cases = [
            # a pipeline, the file its result must be
            (f"{tool} dump mod.dat --json | jq -c '.weapons[]' | {tool} load - -o shape.dat", "mod.dat"),
            (f"{tool} dump mod.dat --json | jq '.weapons' | {tool} load - -o shape.dat", "mod.dat"),
            (f"mlr --icsv --ojson --infer-none cat mod.csv | {tool} load - -o shape.dat", "mod.dat"),
            (f"mlr --icsv --ojson cat mod.csv | {tool} load - -o shape.dat", "mod.dat"),
            (f"mlr --icsv --ojsonl cat mod.csv | {tool} load - -o shape.dat", "mod.dat"),
            (f"mlr --icsv --ojson --infer-none cat sheet.csv | {tool} apply W.dat - -o shape.dat", "sheet.dat"),
            (f"mlr --icsv --ojsonl cat sheet.csv | {tool} apply W.dat - -o shape.dat", "sheet.dat"),
            (f"jq -n '{{weapons: [{{row: 3, damage: 1000}}, {{row: 5, name: \"Épée\"}}]}}' | "
             f"{tool} apply W.dat - -o shape.dat", "sheet.dat"),
            (f"jq -c '.changes[]' changes.json | {tool} apply W.dat - -o shape.dat", "mod.dat"),
            (f"mlr --icsv --ojsonl --infer-none cat changes.csv | {tool} apply W.dat - -o shape.dat", "mod.dat"),
        ]
        for pipeline, result in cases:
            with self.subTest(pipeline):
                if os.path.exists(path("shape.dat")):
                    os.remove(path("shape.dat"))
                done = subprocess.run(["bash", "-o", "pipefail", "-c", pipeline], cwd=SCRATCH, capture_output=True)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertEqual(read("shape.dat"), read(result))


if __name__ == "__main__":
    # With a fourth argument I/N, only every Nth test from the Ith, so that
    # ctest runs the shards side by side, each in a scratch folder of its own.
    i, n = map(int, (sys.argv[4] if len(sys.argv) > 4 else "0/1").split("/"))
    names = unittest.defaultTestLoader.getTestCaseNames(Json)
    suite = unittest.TestSuite(Json(name) for k, name in enumerate(names) if k % n == i)
    sys.exit(0 if unittest.TextTestRunner(verbosity=1).run(suite).wasSuccessful() else 1)
