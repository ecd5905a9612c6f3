/*
 * Implements dump: reads FILE.dat as a Weapons.dat and writes its table as CSV, JSON, JSON Lines
 * or a Weapons.dat, the form chosen from the flags and OUT's name. With --textconv it takes a
 * separate path, Textconv, which writes a plain CSV or a one-line note and returns kExitOk on the
 * note path; Fingerprint serves that note alone.
 */
#include <cstdio>

#include "command.h"
#include "csv_out.h"
#include "files.h"
#include "image_check.h"
#include "in_out.h"
#include "messages.h"
#include "table_csv.h"
#include "table_codec.h"
#include "table_json.h"

namespace {

// FNV-1a, 64 bits: enough to tell two versions of a file apart in a diff.
std::string Fingerprint(const std::string& bytes) {
    // Starts at the 64-bit FNV offset basis; each byte is XORed in, then multiplied by the FNV
    // prime, unsigned arithmetic wrapping modulo 2^64.
    std::uint64_t hash = 14695981039346656037u;
    for (unsigned char b : bytes) hash = (hash ^ b) * 1099511628211u;
    char text[17];
    // Sixteen zero-padded lower-case hex digits and the NUL fill the 17 chars: a hash of 0xab
    // prints 00000000000000ab.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// As git's textconv filter the dump never fails a diff: a file that isn't a
// Weapons.dat becomes a one-line note, with a fingerprint of its bytes so
// that a change to it still shows.
int Textconv(const Args& args, const std::string& path) {
    std::string head, note;
    bool more = false;
    // At most kReadLimit bytes are read, with more set when the file goes on past them; when the
    // read fails, note is printed as ReadFileHead left it.
    if (ReadFileHead(path, kReadLimit, head, more, note)) {
        const auto* data = reinterpret_cast<const unsigned char*>(head.data());
        const std::vector<std::string> problems = ImageProblems(data, head.size());
        // A filter's CSV alone: git shows its standard error with every diff.
        if (problems.empty()) return WriteText(DumpTableCsv(DecodedTable(data), NameCodingOf(args)), "");
        // The count is given only for a file cut short: one longer than kReadLimit gets "first N
        // bytes" with N the bytes read, any other just "bytes".
        note = NotAWeaponsDat(problems) + "; FNV-1a of its " +
               (more ? "first " + std::to_string(head.size()) + " " : "") + "bytes: " + Fingerprint(head);
    }
    // The status of this write is not looked at: the note path returns kExitOk.
    WriteText("(weapons-dat: " + note + ")\n", "");
    return kExitOk;
}

// The message Apart gives when --textconv comes with --sep or --excel.
const char kTextconvIsPlain[] = "--textconv writes the plain CSV: give it without --sep and --excel";

int Dump(const Args& args) {
    const NameCoding coding = NameCodingOf(args);
    // Handled before any form or CSV option check; Textconv writes to standard output and uses
    // args only for the name coding.
    if (HasOption(args, "--textconv")) return Textconv(args, args.operands[0]);
    // With no -o, or an OUT name that says no other form, the output is CSV.
    OutputForm form = OutputFormOf(args.output, OutputForm::kCsv);
    // --json keeps JSON Lines when OUT's name chose them, so dump --json -o out.jsonl writes JSON
    // Lines; --jsonl chooses them either way.
    if (HasOption(args, kJsonOption.name) && form != OutputForm::kJsonLines) form = OutputForm::kJson;
    if (HasOption(args, kJsonLinesOption.name)) form = OutputForm::kJsonLines;
    const int checked = CheckCsvOptions(args, kDumpCommand, form == OutputForm::kCsv);
    if (checked != kExitOk) return checked;
    if (RawNamesFit(args, kDumpCommand, args.output, form) != kExitOk) return kExitTrouble;
    Table table;
    // Read as a Weapons.dat whatever its name says, unlike apply, diff and edit, which pass no
    // form.
    if (!ReadTable(args.operands[0], table, coding, TableForm::kWeaponsDat)) return kExitTrouble;
    // A text over a Weapons.dat is refused after the read and before anything is written.
    if (TextMayReplace(args, args.output, form) != kExitOk) return kExitTrouble;
    return WriteTable(args, table, args.output, form);
}

}  // namespace

// One operand and an optional -o; the rules keep --json and --jsonl from each other and from
// --raw-names, --textconv, --sep and --excel, and --textconv from --sep and --excel with
// kTextconvIsPlain.
const Command kDumpCommand = {
    "dump",
    "dump FILE.dat [--json|--jsonl] [-o OUT.csv] [--sep \";\"|tab] [--excel]",
    "the weapons as CSV, to standard output or OUT.csv",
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
    "With --sep \";\" (or --sep tab, --sep \",\") fields are separated so; with --excel\n"
    "the CSV is what Excel opens right by a double-click in any locale, accented\n"
    "names too (UTF-16); load reads each back as it was. A name starting with =, +,\n"
    "- or @, which a spreadsheet may run as a formula, is written as it is, and its\n"
    "row is named on standard error (more: weapons-dat --help).\n"
    "With -o the CSV goes to OUT.csv, written whole or not at all; OUT.json gets the\n"
    "JSON, OUT.jsonl JSON Lines and OUT.dat a Weapons.dat, as weapons-dat --help\n"
    "says; a text over a Weapons.dat only with --force-text. FILE.dat may be -,\n"
    "standard input; -o - is standard output.\n"
    "With --json it writes one JSON document instead, for scripts:\n"
    "  {\"schema_version\": 1, \"weapons\": [{\"row\": 0, \"id\": -40, \"name\": \"Gun A0\",\n"
    "   \"range\": 0, ...}, ...]}\n"
    "one object a weapon with the CSV's columns as keys, in the same order, numbers\n"
    "as numbers, name as its text and name_bytes as its bytes in hex; load reads it.\n"
    "With --jsonl it writes those objects one a line instead, JSON Lines, as\n"
    "jq -c '.weapons[]' prints them (-o OUT.jsonl writes the same).\n"
    "With --textconv (git's textconv filter) a file that isn't a Weapons.dat, or\n"
    "can't be read, gives a one-line note instead, exit status 0; the note of one\n"
    "that isn't a Weapons.dat holds a fingerprint of its bytes, so a change shows.\n",
    1,
    1,
    OutputRule::kAllowed,
    {{"--textconv", false}, kSepOption, kExcelOption, kRawNamesOption, kJsonOption, kJsonLinesOption, kForceTextOption},
    {Apart(kJsonOption.name, kRawNamesOption.name), Apart(kJsonOption.name, "--textconv"),
     Apart(kJsonOption.name, kSepOption.name), Apart(kJsonOption.name, kExcelOption.name),
     Apart(kJsonOption.name, kJsonLinesOption.name), Apart(kJsonLinesOption.name, kRawNamesOption.name),
     Apart(kJsonLinesOption.name, "--textconv"), Apart(kJsonLinesOption.name, kSepOption.name),
     Apart(kJsonLinesOption.name, kExcelOption.name), Apart("--textconv", kSepOption.name, kTextconvIsPlain),
     Apart("--textconv", kExcelOption.name, kTextconvIsPlain), kExcelNotSep, kExcelNotRawNames},
    Dump,
};
