#include "command.h"
#include "in_out.h"

namespace {

int Load(const Args& args) {
    const NameCoding coding = NameCodingOf(args);
    Table table;
    if (!ReadTable(args.operands[0], table, coding, TableForm::kCsv)) return kExitTrouble;
    return WriteTable(table, args.output, coding, TableForm::kWeaponsDat);
}

}  // namespace

const Command kLoadCommand = {
    "load",
    "load IN.csv -o FILE.dat",
    "a CSV as dump writes it, back into a Weapons.dat",
    "Reads a CSV with dump's columns and writes FILE.dat as the editor saves that\n"
    "table. The columns are found by the names in the header line, in any order\n"
    "and case; one it doesn't know is ignored and named. Fields are separated by\n"
    "',', ';' or tab, whichever splits the header line into the names; LF or CRLF\n"
    "line ends, quoted fields and a UTF-8 byte-order mark are fine, and lines of\n"
    "nothing but separators and spaces (rows a spreadsheet emptied) are skipped.\n"
    "Each line goes to the row its row column names, {row}, in any order, each row\n"
    "once; without a row column the {weapons} lines are the rows in order. Every cell\n"
    "is checked: id {id}, stats {stat}, val0.. {byte}, spaces around a number\n"
    "ignored; a name of at most {name} characters of Windows-1252 and no NUL,\n"
    "name_bytes {name} bytes in hex or empty for zeros. The name's bytes and a NUL\n"
    "go over the first stored bytes; a {name}-byte name takes them all.\n"
    "The CSV is read as UTF-8, with or without a byte-order mark, or, when it isn't\n"
    "UTF-8, as Windows-1252 (as a spreadsheet's plain CSV is saved), which is said.\n"
    "A character Windows-1252 lacks, or U+FFFD (what a program leaves where it\n"
    "couldn't read the text), is a problem. With --raw-names a name's UTF-8 bytes\n"
    "are stored as they are, as 1.0.0 did.\n"
    "Each problem is reported as IN.csv:LINE: row N: column NAME: what is wrong,\n"
    "and then nothing is written. FILE.dat is written to a temporary file beside\n"
    "it and moved over it, so it is either as it was or whole; through a symbolic\n"
    "link, the file it points to is replaced, and it keeps its permissions. IN.csv\n"
    "may be -, standard input (at most {limit} bytes, as any CSV); -o - is\n"
    "standard output.\n",
    1,
    1,
    OutputRule::kRequired,
    {kRawNamesOption},
    Load,
};
