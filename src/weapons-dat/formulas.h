// What edit and show share: the formulas of the edit language read against
// dump's columns, and the other files --ref names for them, read as any
// input is.
#pragma once

#include <string>
#include <vector>

#include "command.h"
#include "edit_language.h"
#include "table.h"

// --ref NAME=FILE, given once for each other file.
constexpr Option kRefOption = {"--ref", true, true, "NAME=FILE"};

struct Formulas {
    std::vector<std::string> names;  // the --ref names, in the order given
    std::vector<std::string> paths;  // the file of each
    std::vector<Table> tables;       // each file's table, once read
    Edit edit;
};

// An argument's text in UTF-8, as names are compared and read: one that
// isn't UTF-8 is Windows-1252, as a Command Prompt passes it.
std::string InUtf8(const std::string& argument, NameCoding coding);

// --ref's pairs into `formulas`, each name checked; kExitOk, or the status
// of the usage error once it is said.
int GivenReferences(const Args& args, const Command& command, Formulas& formulas);

// `assignments` and the condition (null for none) parsed into `formulas`;
// false once the mistake is pointed at after `prefix`.
bool ParsedFormulas(const char* prefix, const std::vector<std::string>& assignments, const std::string* condition,
                    Formulas& formulas);

// Each --ref file's table; false once what is wrong is said.
bool ReadReferences(NameCoding coding, Formulas& formulas);
