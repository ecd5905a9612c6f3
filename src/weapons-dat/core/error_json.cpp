/*
 * Builds the JSON text a failed run writes in place of its usual output. ProblemJson turns each
 * CsvProblem into an object, using null for any part the problem lacks. ErrorJson puts the code's
 * name, the message and those objects under "error", adds "valid" first when asked, and
 * JsonDocument serializes the result.
 */
#include "error_json.h"

#include "json_values.h"

namespace {

OrderedJson ProblemJson(const CsvProblem& problem) {
    OrderedJson json = OrderedJson::object();
    json["file"] = Printable(problem.file);
    // A line of 0 or less counts as none, but row 0 is a real row, so the two tests differ.
    json["line"] = problem.line > 0 ? OrderedJson(problem.line) : OrderedJson();
    json["row"] = problem.row >= 0 ? OrderedJson(problem.row) : OrderedJson();
    json["column"] = problem.column.empty() ? OrderedJson() : OrderedJson(Printable(problem.column));
    json["message"] = Printable(problem.what);
    return json;
}

}  // namespace

const char* ErrorCodeName(ErrorCode code) {
    switch (code) {
    case ErrorCode::kUsage: return "usage";
    case ErrorCode::kCannotRead: return "cannot_read";
    case ErrorCode::kCannotWrite: return "cannot_write";
    case ErrorCode::kNotAWeaponsDat: return "not_a_weapons_dat";
    case ErrorCode::kBadTable: return "bad_table";
    case ErrorCode::kBadFormula: return "bad_formula";
    case ErrorCode::kLocked: return "locked";
    }
    // A value outside the enumerators reaches here and is reported as "usage".
    return "usage";
}

std::string ErrorJson(const RunError& error, bool invalid) {
    // JsonDocument puts the schema's version first, as in every document.
    OrderedJson document = OrderedJson::object();
    if (invalid) document["valid"] = false;
    // said refers into document, so every member set through it lands in the returned text.
    OrderedJson& said = document["error"] = OrderedJson::object();
    said["code"] = ErrorCodeName(error.code);
    said["message"] = Printable(error.message);
    said["problems"] = OrderedJson::array();
    for (const CsvProblem& problem : error.problems) said["problems"].push_back(ProblemJson(problem));
    return JsonDocument(document);
}
