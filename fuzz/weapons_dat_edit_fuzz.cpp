// Arbitrary bytes as an argument of weapons-dat edit, read both as an
// assignment and as a --where condition. Whatever the input, nothing crashes,
// reads past it or hangs; a rejection always says what is wrong at a place
// inside the argument or just past it; an edit that parses evaluates, with
// --clamp, to a value in its column's range or to a fault that says why not.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "edit_language.h"
#include "text_coding.h"

namespace {

// A column of each use, as the tool describes its own.
const std::vector<EditColumn> kColumns = {
    {"row", EditUse::kReadOnly, 0, 25},     {"id", EditUse::kNumber, -128, 127}, {"name", EditUse::kText, 0, 0},
    {"damage", EditUse::kNumber, 0, 65535}, {"val14", EditUse::kNumber, 0, 255}, {"name_bytes", EditUse::kNone, 0, 0},
};

void Rejected(const std::string& argument, const EditSyntaxError& error) {
    if (error.what.empty() || error.at > argument.size()) std::abort();
    const std::string message = EditSyntaxMessage("weapons-dat: edit: ", argument, error);
    if (message.find(error.what) == std::string::npos) std::abort();
    // A caret under the place, but for a place past where a long argument's
    // quote is cut.
    const bool shown =
        Characters(argument.substr(0, error.at)) < kQuotedCharacters || Characters(argument) <= kQuotedCharacters;
    if (shown != (message.find("^\n") != std::string::npos)) std::abort();
}

void Evaluated(const Edit& edit) {
    std::vector<EditValue> values(kColumns.size());
    values[0].number = 25;
    values[1].number = -128;
    values[2].text = "Gun D21";
    values[3].number = 65535;
    const EditOutcome outcome = EditWeapon(edit, kColumns, values, true);
    if (!outcome.faults.empty()) return;
    for (std::size_t c = 0; c < kColumns.size(); ++c)
        if (kColumns[c].use == EditUse::kNumber &&
            (outcome.values[c].number < kColumns[c].min || outcome.values[c].number > kColumns[c].max))
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string argument(reinterpret_cast<const char*>(data), size);
    Edit edit;
    EditSyntaxError error;
    Assignment assignment;
    if (ParseAssignment(argument, kColumns, assignment, error)) {
        edit.assignments.push_back(assignment);
        Evaluated(edit);
    } else {
        Rejected(argument, error);
    }
    edit.assignments = {{3, {}, ""}};
    if (!ParseAssignment("damage*=1.2", kColumns, edit.assignments[0], error)) std::abort();
    if (ParseCondition(argument, kColumns, edit.condition, error))
        Evaluated(edit);
    else
        Rejected(argument, error);
    return 0;
}
