/*
 * Reads the edit language's formulas and the other tables they may name with --ref.
 * GivenReferences must run first: it fills the names that ParsedFormulas hands to ParseEdit, and
 * the paths that ReadReferences reads, in matching order. Every failure is reported on the spot,
 * so each caller only passes the status or false along.
 */
#include "formulas.h"

#include <algorithm>
#include <cstdio>

#include "edit_table.h"
#include "in_out.h"
#include "messages.h"
#include "text_coding.h"

std::string InUtf8(const std::string& argument, NameCoding coding) {
    // Valid UTF-8 is returned unchanged, even under Windows-1252, so only an argument that fails
    // to decode is converted.
    if (coding != NameCoding::kWindows1252 || Utf8ErrorAt(argument) == std::string::npos) return argument;
    return Windows1252ToUtf8(argument);
}

int GivenReferences(const Args& args, const Command& command, Formulas& formulas) {
    const std::vector<EditColumn> columns = EditColumns();
    // Standard input can be read once, by FILE or by one --ref.
    bool input = std::count(args.operands.begin(), args.operands.end(), "-") > 0;
    for (const std::string& given : OptionValues(args, kRefOption.name)) {
        const std::size_t equals = given.find('=');
        // Both "vanilla" and "vanilla=" are refused, since each leaves no file.
        if (equals == std::string::npos || equals + 1 == given.size())
            return UsageError("--ref takes NAME=FILE, such as vanilla=Weapons.dat; got " + Named(given), command);
        const std::string name = given.substr(0, equals), path = given.substr(equals + 1);
        const std::string problem = ReferenceNameProblem(name, columns);
        if (!problem.empty()) return UsageError(problem, command);
        for (const std::string& earlier : formulas.names)
            if (SameName(earlier, name)) return UsageError("--ref " + Named(name) + " given twice", command);
        if (path == "-" && input) return UsageError("- given twice: standard input can be read once", command);
        input = input || path == "-";
        formulas.names.push_back(name);
        formulas.paths.push_back(path);
    }
    return kExitOk;
}

bool ParsedFormulas(const char* prefix, const std::vector<std::string>& assignments, const std::string* condition,
                    Formulas& formulas) {
    std::size_t wrong = 0;
    EditSyntaxError error;
    if (ParseEdit(assignments, condition, EditColumns(), formulas.edit, wrong, error, formulas.names)) return true;
    // An index past the assignments means the condition held the mistake.
    const std::string& argument = wrong < assignments.size() ? assignments[wrong] : *condition;
    SayErrorLines(ErrorCode::kBadFormula, EditSyntaxMessage(prefix, argument, error));
    return false;
}

bool ReadReferences(NameCoding coding, Formulas& formulas) {
    // This gives one empty table per path, so tables[i] stays paired with paths[i]; reading stops
    // at the first failure.
    formulas.tables.assign(formulas.paths.size(), Table{});
    for (std::size_t i = 0; i < formulas.paths.size(); ++i)
        if (!ReadTable(formulas.paths[i], formulas.tables[i], coding)) return false;
    return true;
}
