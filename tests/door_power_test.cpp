// Each writing command's calls replayed on a model of a file system that
// loses what isn't flushed when the power goes: a file's bytes are safe
// once fsync'd, a folder's names once the folder is. After a cut at any
// call the target is whole, old or new; after a run that succeeded it is
// new, and its backup holds the old bytes.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "door_scenarios.h"
#include "forked_runs.h"

namespace fs = std::filesystem;

namespace {

// Models a disk in two layers. Each File holds its live bytes, as the calls left them, and its
// durable bytes, as a power cut leaves them. Each Folder maps names to indexes into files_, once
// live and once durable, so a hard link is a second name for the same File. fds_ tracks each open
// descriptor's folder or file and its offset.
class PowerModel {
public:
    // Every file in `dir` as on the disk already.
    explicit PowerModel(const fs::path& dir) {
        // Only this one folder is modelled. Split ignores a path whose parent isn't spelled
        // exactly as this folder's key.
        Folder& folder = folders_[dir.string()];
        for (const auto& [name, state] : StateOf(dir)) {
            // Only regular files enter the model, each with identical live and durable bytes.
            if (!S_ISREG(state.mode)) continue;
            files_.push_back({state.bytes, state.bytes});
            folder.live[name] = files_.size() - 1;
        }
        // The names found at the start count as already on the disk.
        folder.durable = folder.live;
    }

    void Apply(const Call& call) {
        // A call that failed changed nothing, so it is skipped.
        if (call.result < 0) return;
        if (call.op == "open") {
            // The assignment resets state left by an earlier descriptor with the same number: no
            // folder, no file, offset 0.
            Open& open = fds_[static_cast<int>(call.result)] = Open();
            // An open of the folder itself, kept so that a later fsync on it can make its names
            // durable.
            if (folders_.count(call.path)) {
                open.folder = call.path;
                return;
            }
            auto [folder, name] = Split(call.path);
            if (!folder) return;  // outside the model: an input elsewhere
            auto there = folder->live.find(name);
            if (there == folder->live.end()) {
                // Without O_CREAT an unknown name stays untracked, and writes through this
                // descriptor are ignored.
                if (!(call.flags & O_CREAT)) return;
                // A created file starts empty in both layers. A cut after its name became durable,
                // but before its bytes did, leaves an empty file.
                files_.push_back({});
                there = folder->live.emplace(name, files_.size() - 1).first;
            }
            open.file = static_cast<long>(there->second);
            // O_TRUNC empties only the live bytes. The durable bytes stay until an fsync.
            if (call.flags & O_TRUNC) files_[there->second].live.clear();
        } else if (call.op == "write") {
            Open* open = Find(call.fd);
            if (!open || open->file < 0) return;
            std::string& live = files_[static_cast<std::size_t>(open->file)].live;
            // A write past the end first pads with zero bytes. For example, offset 5 on 3 live
            // bytes resizes to 5, then writes.
            if (live.size() < open->offset) live.resize(open->offset);
            live.replace(open->offset, call.bytes.size(), call.bytes);
            open->offset += call.bytes.size();
        } else if (call.op == "read") {
            // Reads move the offset, so a later write through the same descriptor lands where the
            // real one did.
            if (Open* open = Find(call.fd)) open->offset += static_cast<std::size_t>(call.result);
        } else if (call.op == "fsync") {
            Open* open = Find(call.fd);
            if (!open) return;
            // An fsync on a folder makes its current names durable, renames and links included,
            // but not the bytes of the files they name.
            if (!open->folder.empty()) folders_[open->folder].durable = folders_[open->folder].live;
            if (open->file >= 0) {
                File& file = files_[static_cast<std::size_t>(open->file)];
                file.durable = file.live;
            }
        } else if (call.op == "close") {
            // Closing flushes nothing; the descriptor is only forgotten.
            fds_.erase(call.fd);
        } else if (call.op == "rename" || call.op == "link") {
            auto [from_folder, from] = Split(call.path);
            auto [to_folder, to] = Split(call.path2);
            // A rename or link with either side outside the folder, or from a name not live, is
            // ignored.
            if (!from_folder || !to_folder || !from_folder->live.count(from)) return;
            const std::size_t file = from_folder->live.at(from);
            if (call.op == "rename") from_folder->live.erase(from);
            // Either op points the target name at the same File index, replacing whatever that
            // name held. Rename also drops the old name.
            to_folder->live[to] = file;
        } else if (call.op == "unlink") {
            auto [folder, name] = Split(call.path);
            // Unlink removes only the live name. The durable name survives until the folder is
            // fsync'd.
            if (folder) folder->live.erase(name);
        }
    }

    // What a power cut now leaves at `path`.
    std::optional<std::string> Durable(const std::string& path) {
        auto [folder, name] = Split(path);
        // Bytes that were fsync'd are still lost if their name isn't durable. For example, write
        // and fsync a temp file, then rename it over the target without fsyncing the folder: the
        // durable target name still points at the old File.
        if (!folder || !folder->durable.count(name)) return std::nullopt;
        return files_[folder->durable.at(name)].durable;
    }

    // The names and bytes of `dir` as the calls made them.
    std::map<std::string, std::string> Live(const fs::path& dir) {
        std::map<std::string, std::string> live;
        for (const auto& [name, file] : folders_[dir.string()].live) live[name] = files_[file].live;
        return live;
    }

private:
    struct File {
        std::string live, durable;
    };
    struct Folder {
        std::map<std::string, std::size_t> live, durable;
    };
    struct Open {
        std::string folder;
        long file = -1;
        std::size_t offset = 0;
    };

    std::pair<Folder*, std::string> Split(const std::string& path) {
        const fs::path p(path);
        // The parent is matched by exact string, which is why the folder is made canonical before
        // the run.
        auto folder = folders_.find(p.parent_path().string());
        if (folder == folders_.end()) return {nullptr, ""};
        return {&folder->second, p.filename().string()};
    }
    Open* Find(int fd) {
        auto open = fds_.find(fd);
        return open == fds_.end() ? nullptr : &open->second;
    }

    std::vector<File> files_;
    std::map<std::string, Folder> folders_;
    std::map<int, Open> fds_;
};

std::vector<Scenario> PowerScenarios() {
    std::vector<Scenario> all = WritingScenarios();
    // A target that didn't exist before: no file at all is then an acceptable old state.
    all.push_back({"load to a new file", {"load", "mod.csv", "-o", "N.dat"}, {"N.dat"}});
    all.push_back({"load to a new file --backup", {"load", "mod.csv", "-o", "N.dat", "--backup"}, {"N.dat"}, true});
    return all;
}

std::string Shown(const std::optional<std::string>& bytes, const std::optional<std::string>& old,
                  const std::string& now) {
    if (!bytes) return "no file";
    if (bytes == old) return "the old bytes";
    if (*bytes == now) return "the new bytes";
    // Bytes that are neither old nor new are described only by their count.
    return bytes->empty() ? "an empty file" : std::to_string(bytes->size()) + " other bytes";
}

void ExpectSafeFromPowerCuts(const Scenario& scenario, const fs::path& scratch) {
    SCOPED_TRACE(scenario.name);
    // A canonical path, so that the folder key matches the absolute paths the traced calls use.
    const fs::path root = fs::canonical(scratch) / TestName(scenario), dir = root / "run";
    MakeFixture(dir, scenario);
    const FolderState start = StateOf(dir);
    PowerModel model(dir);
    const ChildEnd end = RunForked(scenario.args, dir, root / "streams", [&] { RecordCalls(root / "trace"); });
    ASSERT_EQ(0, end.Status()) << end.How() << "\n" << end.err;
    const std::vector<Call> trace = ReadTrace(root / "trace");
    const FolderState after = StateOf(dir);

    std::map<std::string, std::optional<std::string>> old;
    for (const std::string& target : scenario.targets)
        old[target] = start.count(target) ? std::optional(start.at(target).bytes) : std::nullopt;
    std::string calls;
    // i runs from 0 to trace.size() inclusive: a cut before any call, after each call, and after
    // the last one. For 3 calls that is 4 checks.
    for (std::size_t i = 0; i <= trace.size(); ++i) {
        if (i > 0) {
            model.Apply(trace[i - 1]);
            calls += "\n  " + std::to_string(i) + ": " + Described(trace[i - 1], dir);
        }
        for (const std::string& target : scenario.targets) {
            const std::optional<std::string> cut = model.Durable((dir / target).string());
            const std::string& now = after.at(target).bytes;
            // Between calls only the old or the new state is allowed; a partial or empty file
            // fails.
            if (cut != old[target] && cut != now)
                ADD_FAILURE() << scenario.name << ": a power cut after call " << i << " leaves " << target
                              << " holding " << Shown(cut, old[target], now) << "; the calls:" << calls;
        }
    }
    for (const std::string& target : scenario.targets) {
        const std::optional<std::string> kept = model.Durable((dir / target).string());
        EXPECT_TRUE(kept == after.at(target).bytes)
            << scenario.name << ": after the run, a power cut leaves " << target << " holding "
            << Shown(kept, old[target], after.at(target).bytes) << "; the calls:" << calls;
        // A backup is checked only for a backing-up scenario whose target existed.
        if (!scenario.backup || !old[target]) continue;
        // Where the scenario already has a backup, the next number is 2.
        const std::string backup = target + (scenario.earlier ? ".~2~" : ".~1~");
        const std::optional<std::string> backed = model.Durable((dir / backup).string());
        EXPECT_TRUE(backed == old[target])
            << scenario.name << ": after the run, a power cut leaves " << backup << " holding "
            << Shown(backed, old[target], after.at(target).bytes) << "; the calls:" << calls;
    }
    // The model saw every change the run made, so no call went around the
    // table.
    std::map<std::string, std::string> real;
    for (const auto& [name, state] : after) real[name] = state.bytes;
    // Every live name and byte the real folder holds must come from the traced calls.
    EXPECT_TRUE(real == model.Live(dir)) << scenario.name
                                         << ": the folder isn't what the table's calls made of it; the calls:" << calls;
}

TEST(PowerCuts, AfterEveryCallTheDiskHoldsOldOrNewAndAtTheEndNew) {
    const ScratchFolder scratch;
    for (const Scenario& scenario : PowerScenarios()) ExpectSafeFromPowerCuts(scenario, scratch.path);
}

}  // namespace
