#include "edit_language.h"
#include "text_coding.h"

namespace {

// Characters, not bytes: UTF-8 continuation bytes don't count.
std::size_t Characters(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

}  // namespace

std::string EditSyntaxMessage(std::string_view prefix, std::string_view argument, const EditSyntaxError& error) {
    const std::string_view before = argument.substr(0, error.at);
    std::string message = std::string(prefix) + Quoted(argument) + ": " + error.what + " at character " +
                          std::to_string(Characters(before) + 1) + "\n";
    // Under the quoted argument: the quote before it shows as the prefix's
    // last character and `before` as it is quoted, less its closing quote.
    message += std::string(Characters(prefix) + Characters(Quoted(before)) - 1, ' ') + "^\n";
    if (!error.note.empty()) message += error.note + "\n";
    return message;
}
