#include "change_set_csv.h"
#include "command.h"
#include "in_out.h"
#include "table_diff.h"

namespace {

int Diff(const Args& args) {
    const NameCoding coding = NameCodingOf(args);
    Table a, b;
    if (!ReadTable(args.operands[0], a, coding) || !ReadTable(args.operands[1], b, coding)) return kExitTrouble;
    if (HasOption(args, "--csv")) {
        const ChangeSet changes = Changes(a, b);
        return Report(ChangeSetCsv(changes, a, coding), !changes.empty());
    }
    std::string text;
    for (const std::string& line : DiffLines(a, b, coding)) text += line + '\n';
    return Report(text, !text.empty());
}

}  // namespace

const Command kDiffCommand = {
    "diff",
    "diff [--csv] A B",
    "the fields that differ; A and B are .dat or .csv",
    "Prints each field in which B differs from A, one a line:\n"
    "  row 3 \"Gun D21\": damage 977 -> 1000\n"
    "Rows count from 0 and are named as in A. A file whose name ends in .csv is read\n"
    "as load reads it, any other as a Weapons.dat, so an edited CSV can be previewed\n"
    "against its file. What the editor doesn't keep (header bytes 1 and 3, the ID's\n"
    "upper bytes) isn't compared; name_bytes is listed when stored bytes after both\n"
    "names differ. Names are shown and read as dump writes them, or as bytes with\n"
    "--raw-names. Exit status 0 when equal, 1 when different. One of A and B may be\n"
    "-, standard input; it, and a FIFO or a pipe by name such as <(git show\n"
    "HEAD:Weapons.dat), is a Weapons.dat when it begins as one, else a CSV.\n"
    "\n"
    "With --csv it prints the change set instead, the file apply reads:\n"
    "  row,weapon,column,from,to\n"
    "  3,Gun D21,damage,977,1000\n"
    "one line per changed field, weapon being the name in A and from and to as dump\n"
    "writes the cell. The name is one field of all {name} stored bytes: column name\n"
    "with the text when both are plain names (the text, then zeros), otherwise column\n"
    "name_bytes with each value's {name} bytes in hex.\n",
    2,
    2,
    OutputRule::kNone,
    {{"--csv", false}, kRawNamesOption},
    Diff,
};
