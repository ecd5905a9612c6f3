#include "edit_language.h"
#include "text_coding.h"

std::string EditSyntaxMessage(std::string_view prefix, std::string_view argument, const EditSyntaxError& error) {
    const std::string_view before = argument.substr(0, error.at);
    const std::size_t at = Characters(before);
    std::string message = std::string(prefix) + Quoted(argument) + ": " + error.what + " at character " +
                          std::to_string(at + 1) + (error.hint.empty() ? "" : "; " + error.hint) + "\n";
    // Under the quoted argument: the quote before it shows as the prefix's
    // last character and `before` as it is quoted, less its closing quote. A
    // place past what the quote shows has only its number.
    if (at < kQuotedCharacters || Characters(argument) <= kQuotedCharacters)
        message += std::string(Characters(prefix) + Characters(Quoted(before)) - 1, ' ') + "^\n";
    if (!error.note.empty()) message += error.note + "\n";
    return message;
}
