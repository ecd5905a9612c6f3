#include "command.h"
#include "table_diff.h"
#include "table_io.h"

namespace {

int Diff(const Args& args) {
    const NameCoding coding = NameCodingOf(args);
    Image before, after;
    if (!ReadTableFile(args.operands[0], before, coding) || !ReadTableFile(args.operands[1], after, coding))
        return kExitTrouble;
    std::string text;
    for (const std::string& line : DiffImages(before.data(), after.data(), coding)) text += line + '\n';
    int status = Emit(text, "");
    return status == kExitOk && !text.empty() ? kExitNo : status;
}

}  // namespace

const Command kDiffCommand = {
    "diff", "diff A B", "the fields that differ; A and B are .dat or .csv",
    "Prints each field in which B differs from A, one a line:\n"
    "  row 3 \"Gun D21\": damage 977 -> 1000\n"
    "Rows count from 0 and are named as in A. A file whose name ends in .csv is read\n"
    "as load reads it, any other as a Weapons.dat, so an edited CSV can be previewed\n"
    "against its file. What the editor doesn't keep (header bytes 1 and 3, the ID's\n"
    "upper bytes) isn't compared; name_bytes is listed when stored bytes after both\n"
    "names differ. Names are shown and read as dump writes them, or as bytes with\n"
    "--raw-names. Exit status 0 when equal, 1 when different.\n",
    2, 2, OutputRule::kNone, {kRawNamesOption}, Diff,
};
