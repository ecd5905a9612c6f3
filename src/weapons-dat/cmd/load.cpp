/*
 * Turns a table given as CSV (the form dump writes) back into a Weapons.dat, or into the text form
 * that -o's name asks for. Load runs its checks in a fixed order: the CSV options, whether
 * --raw-names suits the output, the read, and whether a text may replace the -o file. Each check
 * returns as soon as it fails, so nothing is written after a problem. kLoadCommand ties Load to
 * its usage, its help, its options and the option rules that are checked before it runs.
 */
#include "command.h"
#include "csv_out.h"
#include "in_out.h"

namespace {

int Load(const Args& args) {
    // kWeaponsDat is passed as the default, so -o FILE.dat gets the binary table and .csv, .json
    // and .jsonl get text.
    const OutputForm form = OutputFormOf(args.output, OutputForm::kWeaponsDat);
    // --sep and --excel matter only where a CSV is written, which is when the third argument is
    // true. This status is returned as it stands, while the checks after it all collapse to
    // kExitTrouble.
    const int checked = CheckCsvOptions(args, kLoadCommand, form == OutputForm::kCsv);
    if (checked != kExitOk) return checked;
    // This is checked before any reading, so a --raw-names that doesn't suit the output form fails
    // without reading IN.csv.
    if (RawNamesFit(args, kLoadCommand, args.output, form) != kExitOk) return kExitTrouble;
    Table table;
    // operands[0] is the only operand, since the command's minimum and maximum are both 1, and it
    // is read in its CSV form.
    if (!ReadTable(args.operands[0], table, NameCodingOf(args), TableForm::kCsv)) return kExitTrouble;
    // This is reached only after a good read, so a bad input stops the run before the -o file is
    // ever considered.
    if (TextMayReplace(args, args.output, form) != kExitOk) return kExitTrouble;
    // The table goes in both places where WriteResult takes a table; merge passes its base and its
    // merged table there.
    return WriteResult(args, table, table);
}

}  // namespace

// The two 1s are the minimum and maximum operand counts, and kRequired makes -o obligatory. The
// {…} marks in the help are filled in with the layout's numbers. The rules refuse --excel together
// with --sep or with --raw-names.
const Command kLoadCommand = {
    "load",
    "load IN.csv -o FILE.dat",
    "a CSV as dump writes it, back into a Weapons.dat",
    "Reads a CSV with dump's columns and writes FILE.dat as the editor saves that\n"
    "table. The columns are found by the names in the header line, in any order\n"
    "and case, spaces around them ignored; one it doesn't know is ignored and named.\n"
    "Fields are separated by ',', ';' or tab, whichever splits the header line into\n"
    "the most names, or as a first line sep=; (Excel's) says; LF, CRLF or CR line\n"
    "ends, quoted fields and a UTF-8 byte-order mark are fine, and lines of nothing\n"
    "but separators and spaces (rows a spreadsheet emptied) are skipped.\n"
    "Each line goes to the row its row column names, {row}, in any order, each row\n"
    "once; without a row column the {weapons} lines are the rows in order, which is\n"
    "said. Every cell is checked: id {id}, stats {stat}, val0.. {byte}, spaces\n"
    "around a number ignored; a name of at most {name} characters of Windows-1252\n"
    "and no NUL, name_bytes {name} bytes in hex or empty for zeros. name is the name's\n"
    "text and name_bytes gives only the tail: the name's bytes and a NUL go over\n"
    "name_bytes, as the editor saves a name; where name_bytes's own text (before its\n"
    "first NUL) is another name, name is taken and that is said, once a line.\n"
    "The CSV is read as UTF-8, with or without a byte-order mark, or, when it isn't\n"
    "UTF-8, as Windows-1252 (as a spreadsheet's plain CSV is saved), which is said;\n"
    "UTF-16 with its byte-order mark is converted, which is said too.\n"
    "A character Windows-1252 lacks, or U+FFFD (what a program leaves where it\n"
    "couldn't read the text), is a problem. With --raw-names a name's UTF-8 bytes\n"
    "are stored as they are, as 1.0.0 did.\n"
    "Each problem is reported as IN.csv:LINE: row N: column NAME: what is wrong\n"
    "(the first {problems}, then how many more), and then nothing is written.\n"
    "IN.csv may also be JSON (a name ending in .json or .jsonl, or on standard input\n"
    "by its first character): dump --json's document, an array of its weapon\n"
    "objects, or JSON Lines, one a line (jq -c, mlr --ojsonl); a number may be a\n"
    "text holding one, read as a CSV's cell. Problems name the weapon, in JSON\n"
    "Lines the line (IN.jsonl:4: damage: what is wrong).\n"
    "IN.csv may be -, standard input (at most {limit} bytes, as any CSV); -o - is\n"
    "standard output. How -o FILE.dat is written, and what it refuses (IN.csv\n"
    "itself among them), and --backup: weapons-dat --help. A FILE.csv, .json or\n"
    ".jsonl gets that text instead, with --sep and --excel for the CSV as for dump,\n"
    "and over a Weapons.dat only with --force-text. With --dry-run nothing is\n"
    "written: what FILE.dat would change is listed, as diff lists it, or where it\n"
    "isn't there yet, that it would be created (would create FILE.dat: 26 weapons).\n",
    1,
    1,
    OutputRule::kRequired,
    {kRawNamesOption, kDryRunOption, kSepOption, kExcelOption, kForceTextOption},
    {kExcelNotSep, kExcelNotRawNames},
    Load,
};
