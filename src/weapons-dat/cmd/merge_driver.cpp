#include "change_set.h"
#include "command.h"
#include "table_files.h"
#include "table_io.h"

namespace {

// git's merge driver contract: the merge goes into OURS (%A), and the exit
// status says whether it is clean.
int MergeDriver(const Args& args) {
    Table base;
    std::vector<NamedTable> sides = {{"ours", {}}, {"theirs", {}}};
    const NameCoding coding = NameCoding::kWindows1252;
    if (!ReadTable(args.operands[0], base, coding) || !ReadTable(args.operands[1], sides[0].table, coding) ||
        !ReadTable(args.operands[2], sides[1].table, coding))
        return kExitTrouble;
    const Combined merged = Merge(base, sides, Prefer::kEarlier);
    const bool conflicts = ReportConflicts(merged, base, "base", false, ", each left as in ours");
    const int status = WriteTable(merged.table, args.operands[1], coding);
    return status == kExitOk && conflicts ? kExitNo : status;
}

}  // namespace

const Command kMergeDriverCommand = {
    "merge-driver", "merge-driver BASE OURS THEIRS", "git's merge driver for Weapons.dat",
    "git's merge driver (\"weapons-dat merge-driver %O %A %B\"): merges THEIRS's and\n"
    "OURS's changes against BASE field by field, as merge does, into OURS. A\n"
    "conflicting field keeps OURS's value and is listed:\n"
    "  row 3 \"Gun D21\": damage: base has 10524, ours 1000, theirs 1200; took ours\n"
    "Exit status 0 when clean, 1 on conflicts (git then reports the file as\n"
    "conflicted), 2 when a file can't be read or written, OURS then untouched.\n",
    3, 3, OutputRule::kNone, {}, MergeDriver,
};
