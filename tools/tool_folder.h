#pragma once

#include <filesystem>
#include <string>

namespace tonbrix {

// The one place that knows the tool folder's layout: the folder holding the editor's
// executable, with the tool programs, the sample archive, arc/ and the exchange files in tmp/.
class ToolFolder {
public:
    explicit ToolFolder(std::filesystem::path root) : root_(std::move(root)) {}

    // The folder that holds the running program.
    static ToolFolder of_running_program();

    const std::filesystem::path& root() const { return root_; }

    std::filesystem::path tonegen() const { return root_ / "tonegen"; }
    std::filesystem::path packls() const { return root_ / "packls"; }
    std::filesystem::path packmk() const { return root_ / "packmk"; }
    std::filesystem::path samples() const { return root_ / "samples.tna"; }
    // An archive the builder makes; the name is checked by the caller.
    std::filesystem::path archive(const std::string& name) const { return root_ / (name + ".tna"); }

    // Sound files waiting to be archived.
    std::filesystem::path arc() const { return root_ / "arc"; }

    std::filesystem::path tmp() const { return root_ / "tmp"; }
    std::filesystem::path aenq() const { return tmp() / "aenq"; }
    std::filesystem::path flist() const { return tmp() / "flist.tmp"; }
    // The sound line of the archive's n-th sound, counted from 1.
    std::filesystem::path member(int n) const { return tmp() / std::to_string(n); }
    std::filesystem::path marker() const { return tmp() / "tmp"; }
    std::filesystem::path farcname() const { return tmp() / "farcname"; }

    // Makes arc/ and tmp/ when missing; returns false when they cannot be made.
    bool make_folders() const;

private:
    std::filesystem::path root_;
};

// The play file, in the current working folder that the tools inherit.
inline const std::filesystem::path play_file{"snd.tmp"};

// The sentinel line that ends flist.tmp.
inline constexpr const char* flist_end = "dendofit";

} // namespace tonbrix
