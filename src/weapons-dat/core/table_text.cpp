/*
 * Lays out chosen rows and columns as an aligned text table. It gathers each cell as Printable
 * text, sizes each column to its widest DisplayWidth, then pads names on the right and numbers on
 * the left.
 */
#include "table_text.h"

#include <algorithm>

#include "cells.h"

namespace {

constexpr std::size_t kColumnGap = 2;

bool IsText(const Column& column) { return column.kind == ColumnKind::kName || column.kind == ColumnKind::kNameBytes; }

}  // namespace

std::string AlignedRows(const Table& table, const std::vector<int>& rows, const std::vector<std::size_t>& columns,
                        NameCoding coding) {
    return AlignedRows(rows, ShownColumns(table, columns), coding);
}

std::string AlignedRows(const std::vector<int>& rows, const std::vector<ShownColumn>& columns, NameCoding coding) {
    // Entry 0 of `lines` is the header, so the headers count toward the column widths.
    std::vector<std::vector<std::string>> lines(1);
    for (const ShownColumn& shown : columns) lines[0].push_back(shown.header);
    for (int row : rows) {
        lines.emplace_back();
        for (const ShownColumn& shown : columns)
            lines.back().push_back(Printable(CsvCellText(Columns()[shown.column], *shown.table, row, coding)));
    }
    std::vector<std::size_t> widths(columns.size(), 0);
    for (const auto& cells : lines)
        for (std::size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], DisplayWidth(cells[i]));
    std::string text;
    for (const auto& cells : lines) {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // This never underflows, because `widths[i]` is the maximum over every line, including
            // this one.
            const std::string pad(widths[i] - DisplayWidth(cells[i]), ' ');
            if (i > 0) line += std::string(kColumnGap, ' ');
            line += IsText(Columns()[columns[i].column]) ? cells[i] + pad : pad + cells[i];
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + '\n';
    }
    return text;
}
