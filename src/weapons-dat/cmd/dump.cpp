#include "command.h"
#include "table_csv.h"
#include "table_io.h"
#include "weapons_dat.h"

namespace {

int Dump(const Args& args) {
    Image image;
    if (!ReadWeaponsFile(args.operands[0], image)) return kExitTrouble;
    DecodeWeapons(image.data());
    return Emit(DumpTableCsv(NameCodingOf(args)), args.output);
}

}  // namespace

const Command kDumpCommand = {
    "dump", "dump FILE.dat [-o OUT.csv]", "the weapons as CSV, to standard output or OUT.csv",
    "Writes the {weapons} weapons of FILE.dat as CSV: a header line, then one line per\n"
    "weapon, LF line ends, fields quoted as RFC 4180 has it. The header line:\n"
    "  {header}\n"
    "row is the weapon's slot in the file, {row}, as diff numbers them; id is\n"
    "{id}, as the editor shows it; the stats are {stat}; val0.. are the\n"
    "byte values, {byte}. name_bytes holds the name's {name} stored bytes in hex, so\n"
    "the bytes after its NUL are kept.\n"
    "The CSV is UTF-8, without a byte-order mark; a name's bytes are Windows-1252\n"
    "characters, each byte one, so every name converts back. With --raw-names the\n"
    "name's bytes are written as they are, as 1.0.0 did.\n"
    "With -o the CSV goes to OUT.csv, written whole or not at all.\n",
    1, 1, OutputRule::kAllowed, {kRawNamesOption}, Dump,
};
