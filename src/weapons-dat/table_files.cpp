/*
 * Moves whole tables between files and the shared decoded table. Reading goes through an image
 * that is decoded and then copied out, writing stores the table back before dumping or encoding
 * it, and conflicts are reported on standard error.
 */
#include "table_files.h"

#include <cstdio>

#include "table_io.h"
#include "weapons_dat.h"

bool ReadTable(const std::string& path, Table& table, NameCoding coding) {
    Image image;
    if (!ReadTableFile(path, image, coding)) return false;
    DecodeWeapons(image.data());
    table = CurrentTable();
    return true;
}

int WriteTable(const Table& table, const std::string& output, NameCoding coding) {
    // Stored first because both DumpTableCsv and EncodeWeapons read the shared table rather than
    // `table`.
    StoreTable(table);
    if (IsCsvName(output)) return Emit(DumpTableCsv(coding), output);
    Image image(kImageSize);
    EncodeWeapons(image.data());
    return Emit(std::string(image.begin(), image.end()), output, true);
}

bool ReportConflicts(const Combined& combined, const Table& named, const std::string& has_source, bool show_from,
                     const char* outcome, const std::string& about) {
    const std::string start = about.empty() ? "" : about + ": ";
    for (const Conflict& conflict : combined.conflicts)
        std::fprintf(stderr, "%s%s\n", start.c_str(), ConflictLine(conflict, named, has_source, show_from).c_str());
    const std::size_t count = combined.conflicts.size();
    // A null `outcome` suppresses only the count line; the return value still tells the caller
    // whether any conflict was found.
    if (count > 0 && outcome) Say(start + std::to_string(count) + (count == 1 ? " conflict" : " conflicts") + outcome);
    return count > 0;
}
