#include "command.h"
#include "table_io.h"
#include "weapons_dat.h"

namespace {

int Load(const Args& args) {
    if (!ReadCsvFile(args.operands[0])) return kExitTrouble;
    Image image(kImageSize);
    EncodeWeapons(image.data());
    return Emit(std::string(image.begin(), image.end()), args.output);
}

}  // namespace

const Command kLoadCommand = {
    "load", "load IN.csv -o FILE.dat", "a CSV as dump writes it, back into a Weapons.dat",
    "Reads a CSV laid out as dump writes it and writes FILE.dat as the editor saves\n"
    "that table. LF or CRLF line ends, quoted fields and a UTF-8 byte-order mark\n"
    "are fine. Every cell is checked: id {id}, stats {stat}, val0.. {byte},\n"
    "a name of at most {name} bytes and no NUL, name_bytes {name} bytes in hex or empty\n"
    "for zeros; and there must be the header line and {weapons} weapon lines. The\n"
    "name's text and its NUL go over the first stored bytes; a {name}-byte name takes\n"
    "them all.\n"
    "Each problem is reported as IN.csv:LINE: column NAME: what is wrong, and then\n"
    "nothing is written. FILE.dat is written to a temporary file beside it and moved\n"
    "over it, so it is either as it was or whole; through a symbolic link, the file\n"
    "it points to is replaced, and it keeps its permissions. IN.csv may be -,\n"
    "standard input (at most {limit} bytes, as any CSV); -o - is standard output.\n",
    1, 1, OutputRule::kRequired, {}, Load,
};
