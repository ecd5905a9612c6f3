#include "command.h"
#include "door.h"
#include "in_out.h"
#include "messages.h"

namespace {

// git's merge driver contract: the merge goes into OURS (%A), and the exit
// status says whether it is clean. git names its three files at random, so
// messages name PATH (%P), the file in the work tree, when it is given.
int MergeDriver(const Args& args) {
    Table base;
    std::vector<NamedTable> sides = {{"ours", {}}, {"theirs", {}}};
    const NameCoding coding = NameCoding::kWindows1252;
    const std::string path = args.operands.size() > 3 ? args.operands[3] : "";
    // A file that isn't a Weapons.dat is named by its side, git's name for
    // it being made up.
    auto read = [&](std::size_t operand, const char* side, Table& table) {
        const std::string shown = (path.empty() ? args.operands[operand] : path) + " (" + side + ")";
        return ReadTable(args.operands[operand], table, coding, TableForm::kByName, shown);
    };
    if (!read(0, "base", base) || !read(1, "ours", sides[0].table) || !read(2, "theirs", sides[1].table)) {
        if (!path.empty()) Say(path + ": not merged, left as in ours");
        return kExitTrouble;
    }
    MayWriteOver(args.operands[1]);  // git's contract: the merge goes into OURS
    const Combined merged = Merge(base, sides, Prefer::kEarlier);
    // Written first, so that the conflicts are said of a merge that is there.
    const int status =
        WriteTable(args, merged.table, args.operands[1], OutputFormOf(args.operands[1], OutputForm::kWeaponsDat));
    if (status != kExitOk) return status;
    if (!SayConflicts(merged, base, "base", false, ", each left as in ours", path)) return kExitOk;
    // Those lines say what OURS now holds; git's name for it is made up.
    WrittenSaid();
    return kExitNegative;
}

}  // namespace

const Command kMergeDriverCommand = {
    "merge-driver",
    "merge-driver BASE OURS THEIRS [PATH]",
    "git's merge driver for Weapons.dat",
    "git's merge driver (\"weapons-dat merge-driver %O %A %B %P\"): merges THEIRS's\n"
    "and OURS's changes against BASE field by field, as merge does, into OURS. A\n"
    "conflicting field keeps OURS's value and is listed:\n"
    "  row 3 \"Gun D21\": damage: base has 10524, ours 1000, theirs 1200; took ours\n"
    "With PATH, the file in the work tree (git's names for the other three are\n"
    "made up), each message starts with it; a file that isn't a Weapons.dat is\n"
    "named by PATH (or its name) and its side, as in \"Weapons.dat (theirs)\".\n"
    "Exit status 0 when clean, 1 on conflicts (git then reports the file as\n"
    "conflicted), 2 when a file can't be read or written, OURS then untouched.\n",
    3,
    4,
    OutputRule::kNone,
    {},
    {},
    MergeDriver,
    1,
};
