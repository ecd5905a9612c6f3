// The weapon table as CSV: a header line, then one line per weapon with its
// row, a column for every table column and one for the name's 16 stored
// bytes. Reading matches the header by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cells.h"
#include "csv.h"
#include "csv_problems.h"
#include "table.h"
#include "text_coding.h"

// The CSV's first line: the column names, without its line end.
std::string CsvHeaderLine();

// The whole table as CSV, without a byte-order mark: comma-separated with LF
// line ends, unless `style` says otherwise.
std::string DumpTableCsv(const Table& table, NameCoding coding = NameCoding::kWindows1252, const CsvStyle& style = {});

// Those of the table's `rows` and `columns` (indexes of Columns()) only, in
// the order given, each cell as DumpTableCsv writes it.
std::string DumpRowsCsv(const Table& table, const std::vector<int>& rows, const std::vector<std::size_t>& columns,
                        NameCoding coding = NameCoding::kWindows1252, const CsvStyle& style = {});

// The same of `columns`, each of its own table and under its header.
std::string DumpRowsCsv(const std::vector<int>& rows, const std::vector<ShownColumn>& columns, NameCoding coding,
                        const CsvStyle& style);

// The rows whose name starts as a spreadsheet formula does (=, +, - or @):
// a spreadsheet opening the CSV may run it.
std::vector<int> FormulaLikeNames(const Table& table);

// Reads `table` from CSV `text` read from `file`: the separator is ',', ';'
// or tab, whichever the header line's names are split by; the columns are
// found by name in any order and case; each line goes to the row its row
// column names, or in line order when there is no row column. With
// kWindows1252 the text is UTF-8, or read as Windows-1252 when it isn't
// (with a note). When there are problems, `table` is only partly read.
CsvLoad LoadTableCsv(std::string_view text, const std::string& file, Table& table,
                     NameCoding coding = NameCoding::kWindows1252);

// Whether the first line of `text` names a column of the table, as the
// header of the table's CSV does.
bool NamesTableColumns(std::string_view text);
