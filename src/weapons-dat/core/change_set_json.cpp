/*
 * Writes change sets, apply's and merge's conflicts and merge's report as ordered JSON documents,
 * and reads a change set back from JSON into a ChangeSet. Every writer builds a field's object
 * through FieldObject (row, weapon as named in a table, column) and adds cells with JsonCell, so
 * the cells look the same in every document. Reading starts in ReadChangesJson: ReadJson picks a
 * form (the change set, or with a table also the patch sheet), then the code either reports where
 * the read stopped, refuses the shape, hands a patch sheet to ReadPatchSheetJson, or lets Reader
 * check each change and append it. Reader remembers which item each kept change came from and
 * which name changes were joined as a text and bytes pair, so a later change of the same field is
 * reported against the earlier one.
 */
#include "change_set_json.h"

#include <iterator>
#include <set>

#include "cells.h"
#include "json_values.h"
#include "patch_sheet_json.h"

namespace {

constexpr char kChangesKey[] = "changes";
// Change reads these by index, 0 to 4 as row, weapon, column, from and to, so their order here is
// the order its code relies on.
const char* const kChangeKeys[] = {"row", "weapon", "column", "from", "to"};

// A field's row, the weapon as named in `named`, and the column its values
// are shown in.
OrderedJson FieldObject(int row, const Column& column, const Table& named) {
    OrderedJson object = OrderedJson::object();
    object["row"] = row;
    // The weapon's text is written in Windows-1252 whatever coding the caller reads names in.
    object["weapon"] = NameText(named.name[row], NameCoding::kWindows1252);
    object["column"] = column.name;
    return object;
}

OrderedJson ConflictObject(const Conflict& conflict, const Table& named) {
    // Such a conflict is about the whole weapon, so only the first want's weapon is written, and
    // took and by are null.
    if (conflict.other_weapon) {
        // The change set was made on another weapon than the row holds.
        OrderedJson object = FieldObject(conflict.row, Fields()[NameField()], named);
        object["column"] = "weapon";
        object["has"] = NameText(conflict.has.name, NameCoding::kWindows1252);
        OrderedJson want = OrderedJson::object();
        want["source"] = conflict.wants[0].source;
        want["weapon"] = NameText(conflict.wants[0].from.name, NameCoding::kWindows1252);
        object["wants"] = OrderedJson::array({want});
        object["took"] = nullptr;
        object["by"] = nullptr;
        return object;
    }
    const Column& column = ConflictColumn(conflict);
    OrderedJson object = FieldObject(conflict.row, column, named);
    object["has"] = JsonCell(column, conflict.has);
    OrderedJson wants = OrderedJson::array();
    for (const Want& want : conflict.wants) {
        // A want's own column, as the message quotes a text and not bytes:
        // apply's rename beside another set's change of name_bytes.
        const Column& wanted = WantColumn(conflict, want);
        OrderedJson one = OrderedJson::object();
        one["source"] = want.source;
        one["column"] = wanted.name;
        one["from"] = JsonCell(wanted, want.from);
        one["to"] = JsonCell(wanted, want.to);
        wants.push_back(std::move(one));
    }
    object["wants"] = std::move(wants);
    // `taken` indexes `wants`; a negative value is an open conflict, which gets null for both took
    // and by.
    object["took"] = conflict.taken >= 0 ? OrderedJson(conflict.wants[conflict.taken].source) : OrderedJson(nullptr);
    // How the took was decided, apart from the name: merge's --take or
    // --prefer, apply's --force.
    const char* by = conflict.forced ? "force" : conflict.chosen ? "take" : "prefer";
    object["by"] = conflict.taken >= 0 ? OrderedJson(by) : OrderedJson(nullptr);
    return object;
}

// 26 weapons, each changed in every column a change names: name and
// name_bytes, id, the stats and the bytes.
constexpr std::size_t kMostChanges = kWeaponCount * 26;

// Built once on first use and shared by Read, Add and StoppedBy; the top-level known keys include
// the counts ChangeSetJson may write before "changes", so those raise no note.
const JsonForm& ChangeSetForm() {
    static const JsonForm form{kChangesKey,
                               kMostChanges,
                               "change",
                               "more than " + std::to_string(kMostChanges) +
                                   " changes: a change set has at most one for each column of each weapon",
                               {kChangesKey, "matched", "changed", "clamped"},
                               {std::begin(kChangeKeys), std::end(kChangeKeys)},
                               true};
    return form;
}

// One Reader serves one read: ReadChangesJson calls StoppedBy when the JSON stopped, or Read when
// it parsed as a change set; Read sets `read_`, which Add needs.
class Reader {
public:
    Reader(CsvProblems& problems, NameCoding coding, ChangeSet& changes)
        : problems_(problems), coding_(coding), changes_(changes) {}

    // The changes of `read`, a change set by ChangeSetForm; every problem
    // and note to `problems`.
    void Read(const JsonRead& read) {
        read_ = &read;
        // Only a document has a top-level "changes" key; an array or JSON Lines is its items
        // alone.
        const JsonValue* changes =
            read.shape == JsonShape::kDocument ? JsonMember(read.document, kChangesKey) : nullptr;
        // A "changes" of another kind is one problem for the whole file and no item is looked at.
        if (changes && changes->kind != JsonKind::kArray) {
            problems_.AddForFile(std::string("expected an object with a ") + kChangesKey +
                                 " array, as diff --json writes, got " + kChangesKey + ": " + JsonShown(*changes));
            return;
        }
        // `at` is the item's index, used in its problems and kept in `at_` for later duplicates.
        for (std::size_t at = 0; at < read.items.size(); ++at) Change(read.items[at], at);
        std::set<std::string> unknown_top, unknown_item;
        // Unknown keys are only notes, so they never fail the load.
        UnknownKeys(read, ChangeSetForm(), unknown_top, unknown_item);
        for (const std::string& key : unknown_top)
            problems_.NoteForFile("the key " + Quoted(key) + " is not one diff --json or edit --json writes: ignored");
        for (const std::string& key : unknown_item)
            problems_.NoteForFile("the key " + Quoted(key) +
                                  " is not one of a change's (row, weapon, column, from, to): ignored");
    }

private:
    void Add(std::size_t at, const std::string& key, const std::string& what) {
        // An empty key leaves the message without a "key: " prefix, for problems of the whole
        // item.
        AddForJsonItem(problems_, *read_, ChangeSetForm(), at, (key.empty() ? "" : key + ": ") + what);
    }

    // The value of `key`, or null once its absence is said.
    const JsonValue* Member(const JsonValue& change, const char* key, std::size_t at) {
        const JsonValue* found = JsonMember(change, key);
        if (!found) Add(at, key, "missing");
        return found;
    }

    bool ValueOf(const Column& column, const JsonValue* json, const char* key, std::size_t at, Value& value) {
        // A missing member was reported by Member already, so it fails here without a second
        // problem.
        if (!json) return false;
        const std::string problem = ReadJsonCell(column, *json, coding_, value);
        if (!problem.empty()) Add(at, key, problem);
        return problem.empty();
    }

    // The column `json` names, or null when it names none; why in `why`.
    static const Column* ColumnOf(const JsonValue& json, std::string& why) {
        // A value that isn't text names no column.
        const int c = json.kind == JsonKind::kText ? ColumnNamed(json.text) : -1;
        // row is in Columns() but is no field, so it gets its own message rather than "no such
        // column".
        if (c >= 0 && Columns()[c].kind != ColumnKind::kRow) return &Columns()[c];
        why =
            c >= 0 ? "row is the weapon's slot, not a field: " + JsonShown(json) : "no such column: " + JsonShown(json);
        // The hint is offered only for unknown text, not for row or a non-text value.
        if (c < 0 && json.kind == JsonKind::kText) why = WithHint(why, json.text, ColumnCandidates());
        return nullptr;
    }

    const Column* FieldColumn(const JsonValue* json, std::size_t at) {
        if (!json) return nullptr;
        std::string why;
        const Column* column = ColumnOf(*json, why);
        if (!column) Add(at, "column", why);
        return column;
    }

public:
    // What stopped the read of `read`: a number too large for a double at a
    // change's row, from or to said as that column refuses any number (from
    // and to by the change's column, where it came before), else the error.
    std::string StoppedBy(const JsonRead& read) const {
        // A stop outside any change keeps the JSON reader's own error.
        if (read.stopped_item >= read.items.size()) return read.error;
        const JsonValue& change = read.items[read.stopped_item];
        const JsonValue* named = JsonMember(change, "column");
        std::string why;
        // row and weapon have fixed columns; from and to take the change's column, found only when
        // "column" was read before the stop.
        const Column* column = read.stopped_key == "row"      ? &ColumnOfKind(ColumnKind::kRow)
                               : read.stopped_key == "weapon" ? &ColumnOfKind(ColumnKind::kName)
                               : named                        ? ColumnOf(*named, why)
                                                              : nullptr;
        // Any other key, or no usable column, keeps the JSON reader's error.
        if (!column || (read.stopped_key != "row" && read.stopped_key != "weapon" && read.stopped_key != "from" &&
                        read.stopped_key != "to"))
            return read.error;
        Value value;
        // JSON Lines problems name their line, so the item's name is left out there.
        const std::string where =
            read.shape == JsonShape::kLines ? "" : JsonItemName(read, ChangeSetForm(), read.stopped_item) + ": ";
        // Reading the value again as a cell yields that column's own refusal of the number.
        return where + read.stopped_key + ": " +
               ReadJsonCell(*column, *JsonMember(change, read.stopped_key), coding_, value);
    }

private:
    void Change(const JsonValue& json, std::size_t at) {
        if (json.kind != JsonKind::kObject) {
            Add(at, "", "expected an object of row, weapon, column, from and to, got " + JsonShown(json));
            return;
        }
        const JsonValue* members[std::size(kChangeKeys)];
        // All five are looked up first so that each missing key is reported, not only the first.
        for (std::size_t k = 0; k < std::size(kChangeKeys); ++k) members[k] = Member(json, kChangeKeys[k], at);
        ::Change change{};
        Value row, weapon;
        // Every value is checked, so each is reported.
        const bool row_read = ValueOf(ColumnOfKind(ColumnKind::kRow), members[0], "row", at, row);
        const bool weapon_read = ValueOf(ColumnOfKind(ColumnKind::kName), members[1], "weapon", at, weapon);
        const Column* column = FieldColumn(members[2], at);
        // Without a known column, from and to are not read, so a bad column adds no further
        // problems for them.
        const bool from_read = column && ValueOf(*column, members[3], "from", at, change.from);
        const bool to_read = column && ValueOf(*column, members[4], "to", at, change.to);
        // Any failure drops the change; nothing partly read is added.
        if (!row_read || !weapon_read || !from_read || !to_read) return;
        change.row = row.number;
        change.field = FieldOf(*column);
        // The name column gives texts, name_bytes all 16 bytes; FieldOf maps both to the name
        // field, which is why a pair meets in the loop below.
        change.text = column->kind == ColumnKind::kName;
        change.weapon = weapon;
        // A linear search for an earlier change of the same row and field: for example, name then
        // name_bytes for row 3 meet here and go to Paired.
        for (std::size_t i = 0; i < changes_.size(); ++i)
            if (changes_[i].row == change.row && changes_[i].field == change.field) {
                if (Paired(i, change)) return;
                // A name and name_bytes that failed to pair disagree on the text; anything else is
                // a second change of the field.
                const bool pair = change.field == NameField() && changes_[i].text != change.text && !paired_.count(i);
                const std::string row = "row " + std::to_string(change.row) + ": ";
                // The earlier change is named by the item it was read from.
                Add(at, "",
                    pair ? row + "name and name_bytes of change " + std::to_string(at_[i]) +
                               " give the name different texts"
                         : row + Fields()[change.field].name + ": changed by change " + std::to_string(at_[i]) +
                               " already");
                return;
            }
        changes_.push_back(change);
        at_.push_back(at);
    }

    // Whether `change` and the change `i` are a rename as diff --json writes
    // one that changes the tail too, its texts in name and its bytes in
    // name_bytes, the texts alike: the bytes are kept, as a CSV's one line.
    bool Paired(std::size_t i, const ::Change& change) {
        ::Change& earlier = changes_[i];
        // Only a name field's text and bytes can pair, and an earlier change already paired takes
        // no third.
        if (change.field != NameField() || earlier.text == change.text || paired_.count(i)) return false;
        const ::Change& bytes = change.text ? earlier : change;
        const ::Change& text = change.text ? change : earlier;
        // The bytes' text must match the text change in both from and to.
        if (NameTextOf(bytes.from.name) != NameTextOf(text.from.name) ||
            NameTextOf(bytes.to.name) != NameTextOf(text.to.name))
            return false;
        // The bytes are kept in the earlier change's place, as they cover the whole 16 bytes; this
        // holds whichever of the two came first.
        earlier = bytes;
        // Marks the slot so any further change of the name is reported as a duplicate.
        paired_.insert(i);
        return true;
    }

    CsvProblems& problems_;
    const NameCoding coding_;
    ChangeSet& changes_;
    const JsonRead* read_ = nullptr;
    std::vector<std::size_t> at_;   // where each change was read
    std::set<std::size_t> paired_;  // changes of a name that are a text and bytes alike
};

}  // namespace

std::string ChangeSetJson(const ChangeSet& changes, const Table& a, const JsonCounts& counts) {
    OrderedJson document = OrderedJson::object();
    // Counts come first, in the caller's order, as OrderedJson keeps insertion order.
    for (const auto& [name, count] : counts) document[name] = count;
    OrderedJson list = OrderedJson::array();
    const auto add = [&](const Change& change, const Column& column) {
        OrderedJson object = FieldObject(change.row, column, a);
        object["from"] = JsonCell(column, change.from);
        object["to"] = JsonCell(column, change.to);
        list.push_back(std::move(object));
    };
    for (const Change& change : changes) {
        // A rename that changes the tail too is its texts in name, as diff
        // shows it, then all 16 bytes in name_bytes, which apply sets.
        if (change.field == NameField() && !change.text && NameTextOf(change.from.name) != NameTextOf(change.to.name))
            add(change, ColumnOfKind(ColumnKind::kName));
        add(change, ChangeColumn(change));
    }
    document[kChangesKey] = std::move(list);
    return JsonDocument(document);
}

std::string ConflictsJson(const Combined& combined, const Table& named, const std::string& has_source, int changed,
                          const ResultWrite& result) {
    OrderedJson document = OrderedJson::object();
    document["changed"] = changed;
    document["conflicts"] = combined.conflicts.size();
    document["written"] = result.written;
    document["unchanged"] = result.unchanged;
    // An empty backup name is written as null.
    document["backup"] = result.backup.empty() ? OrderedJson(nullptr) : OrderedJson(result.backup);
    document["file"] = has_source;
    OrderedJson list = OrderedJson::array();
    for (const Conflict& conflict : combined.conflicts) list.push_back(ConflictObject(conflict, named));
    document["conflicted"] = std::move(list);
    return JsonDocument(document);
}

std::string MergeReportJson(const Table& base, const std::vector<NamedTable>& mods, const Combined& merged,
                            const MergeChoices& choices) {
    OrderedJson document = OrderedJson::object();
    OrderedJson names = OrderedJson::array();
    // The mods' order here is the order of each field's "mods" values.
    for (const NamedTable& mod : mods) names.push_back(mod.source);
    document["mods"] = std::move(names);
    OrderedJson fields = OrderedJson::array();
    for (const ReportLine& line : MergeReport(base, mods, merged, choices)) {
        OrderedJson object = FieldObject(line.row, *line.column, base);
        object["base"] = JsonCell(*line.column, line.base);
        OrderedJson by_mod = OrderedJson::array();
        for (const std::optional<Value>& value : line.mods)
            by_mod.push_back(value ? JsonCell(*line.column, *value) : OrderedJson(nullptr));
        object["mods"] = std::move(by_mod);
        object["result"] = JsonCell(*line.column, line.result);
        object["from"] = line.from;
        // An open conflict has no `by` and gets null.
        object["by"] = line.by.empty() ? OrderedJson(nullptr) : OrderedJson(line.by);
        fields.push_back(std::move(object));
    }
    document["fields"] = std::move(fields);
    return JsonDocument(document);
}

CsvLoad ReadChangeSetJson(std::string_view text, const std::string& file, ChangeSet& changes, NameCoding coding) {
    // Without a table, patch sheets are not among the forms tried.
    return ReadChangesJson(text, file, nullptr, changes, coding);
}

CsvLoad ReadChangesJson(std::string_view text, const std::string& file, const Table* table, ChangeSet& changes,
                        NameCoding coding) {
    // The output is cleared first, so it holds only this text's changes, and none when the read
    // fails early.
    changes.clear();
    CsvProblems problems(file);
    Reader reader(problems, coding, changes);
    // Index 0 is the change set and 1 the patch sheet; read.form is an index into this list.
    std::vector<const JsonForm*> forms = {&ChangeSetForm()};
    if (table) forms.push_back(&PatchSheetJsonForm());
    const JsonRead read = ReadJson(text, forms);
    if (!read.note.empty()) problems.NoteForFile(read.note);
    if (!read.error.empty()) {
        // The stop's reason comes from the form that was being read.
        AddJsonStop(problems, read, read.form == 1 ? PatchSheetStoppedBy(read, coding) : reader.StoppedBy(read));
    } else if (read.form < 0) {
        // No form fits: a whole document is named as a weapon table, anything else is shown as it
        // is.
        problems.AddForFile(std::string(table ? "expected a change set or a patch sheet" : "expected a change set") +
                            ": an object with a " + kChangesKey + (table ? " or weapons" : "") +
                            " array, as diff --json writes, an array of its objects or one a line, got " +
                            (read.shape == JsonShape::kDocument ? "a weapon table" : JsonShown(read.document)));
    } else if (read.form == 1) {
        ReadPatchSheetJson(read, *table, coding, changes, problems);
    } else {
        reader.Read(read);
    }
    // Takes the gathered problems and notes as the load's result.
    return std::move(problems).Result();
}
