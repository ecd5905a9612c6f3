/*
 * Implements check: reads only the head of FILE.dat, lists what ImageProblems finds wrong with it,
 * and prints the list as text or JSON, WriteFinding getting whether the list is non-empty as the
 * finding.
 */
#include "command.h"
#include "image_check.h"
#include "in_out.h"
#include "table_json.h"

namespace {

int Check(const Args& args) {
    std::string head;
    // A file that can't be read ends the run with kExitTrouble before any finding is written.
    if (!ReadWeaponsHead(args.operands[0], head)) return kExitTrouble;
    std::vector<std::string> problems = ImageProblems(reinterpret_cast<const unsigned char*>(head.data()), head.size());
    if (HasOption(args, kJsonOption.name)) return WriteFinding(CheckJson(problems), !problems.empty());
    // An empty list prints the single line valid; otherwise one problem a line and no valid.
    std::string text = problems.empty() ? "valid\n" : "";
    for (const std::string& problem : problems) text += problem + '\n';
    return WriteFinding(text, !problems.empty());
}

}  // namespace

const Command kCheckCommand = {
    "check",
    "check [--json] FILE.dat",
    "whether the editor opens FILE.dat",
    "Prints \"valid\" when the editor opens FILE.dat, otherwise each reason it\n"
    "doesn't: too short (with the length), header byte 0 or 2 wrong (with the\n"
    "value). Exit status 0 when valid, 1 when not. Only the first {image} bytes\n"
    "are read, and the length; FILE.dat may be -, standard input.\n"
    "With --json it prints {\"schema_version\": 1, \"valid\": true, \"problems\": []},\n"
    "each reason a text of problems; a run that fails (exit status 2: FILE.dat\n"
    "can't be read) prints the error document (weapons-dat --help) with\n"
    "\"valid\": false in it.\n",
    1,
    1,
    OutputRule::kNone,
    {kJsonOption},
    {},
    Check,
};
