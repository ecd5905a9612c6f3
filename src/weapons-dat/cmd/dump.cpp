#include "command.h"
#include "table_csv.h"
#include "table_io.h"
#include "weapons_dat.h"

namespace {

int Dump(const Args& args) {
    Image image;
    if (!ReadWeaponsFile(args.operands[0], image)) return kExitTrouble;
    DecodeWeapons(image.data());
    return Emit(DumpTableCsv(), args.output);
}

}  // namespace

const Command kDumpCommand = {
    "dump", "dump FILE.dat [-o OUT.csv]", "the weapons as CSV, to standard output or OUT.csv",
    "Writes the {weapons} weapons of FILE.dat as CSV: a header line, then one line per\n"
    "weapon, LF line ends, fields quoted as RFC 4180 has it. The header line:\n"
    "  {header}\n"
    "id is {id}, as the editor shows it; the stats are {stat}; val0.. are the\n"
    "byte values, {byte}. name_bytes holds the name's {name} stored bytes in hex, so\n"
    "the bytes after its NUL are kept.\n"
    "With -o the CSV goes to OUT.csv, written whole or not at all. FILE.dat may be\n"
    "-, standard input; -o - is standard output.\n",
    1, 1, OutputRule::kAllowed, {}, Dump,
};
