#pragma once

#include "base/result.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tonbrix {

// The one place that knows where the editor and the tools keep their files. Two layouts:
// - portable: one folder holds the editor with the tool programs beside it, the sample
//   archive, arc/, the archives built and the exchange files in tmp/;
// - installed: the programs, the shipped files and each user's files in folders of their own
//   (see docs/file-locations.md).
// The editor and the tools find the layout by the same rule from their own executable, so a
// tool started by the editor finds the exchange files where the editor put them.
class ToolFolder {
public:
    // The portable layout in the folder root.
    explicit ToolFolder(std::filesystem::path root);
    // The installed layout: the tool programs, the shipped read-only files, the user's
    // archives with arc/, and the user's exchange folder.
    ToolFolder(std::filesystem::path programs, std::filesystem::path shared,
               std::filesystem::path data, std::filesystem::path exchange);

    // The layout of the running program, found only from the file the kernel names as its
    // executable (/proc/self/exe): without it, one line saying why, never the working folder,
    // where anyone's files may lie.
    static Result<ToolFolder> of_running_program();
    // The layout of the program at exe.
    static ToolFolder of_program(const std::filesystem::path& exe);

    bool installed() const { return installed_; }

    std::filesystem::path tonegen() const { return programs_ / "tonegen"; }
    std::filesystem::path packls() const { return programs_ / "packls"; }
    std::filesystem::path packmk() const { return programs_ / "packmk"; }
    std::filesystem::path samples() const { return shared_ / "samples.tna"; }

    // The user's folder: the archives the builder makes, and arc/.
    const std::filesystem::path& data() const { return data_; }
    // An archive the builder makes; the name is checked by the caller.
    std::filesystem::path archive(const std::string& name) const { return data_ / (name + ".tna"); }
    // Sound files waiting to be archived.
    std::filesystem::path arc() const { return data_ / "arc"; }

    // The exchange files between the editor and the tools.
    const std::filesystem::path& tmp() const { return exchange_; }
    std::filesystem::path aenq() const { return tmp() / "aenq"; }
    std::filesystem::path flist() const { return tmp() / "flist.tmp"; }
    // The sound line of the archive's n-th sound, counted from 1.
    std::filesystem::path member(int n) const { return tmp() / std::to_string(n); }
    std::filesystem::path marker() const { return tmp() / "tmp"; }
    std::filesystem::path farcname() const { return tmp() / "farcname"; }

    // The working folder to start the synthesizer in, where the editor writes the play file:
    // the editor's own when portable, the exchange folder when installed.
    std::filesystem::path play_folder() const;
    std::filesystem::path play_path() const;

    // Makes the user's folders and the exchange folder when missing, readable by the user
    // alone, and makes them so again when the group or others may write in them; or says
    // which cannot be made, or is another user's.
    Status make_folders() const;

private:
    // The folders the layout makes, parents first.
    std::vector<std::filesystem::path> own_folders() const;

    bool installed_;
    std::filesystem::path programs_, shared_, data_, exchange_;
};

// The play file's name, in the synthesizer's working folder.
inline const std::filesystem::path play_file{"snd.tmp"};
// The name of the sound in the play file, which the editor gives the synthesizer in its
// environment (its arguments stay none), for a sound mixer to show.
inline constexpr const char* sound_name_variable = "TONBRIX_SOUND_NAME";

// How long a tool waits for another run on its tool folder: far longer than a run takes.
inline constexpr std::chrono::seconds folder_lock_bound{3};

// The sentinel line that ends flist.tmp.
inline constexpr const char* flist_end = "dendofit";

} // namespace tonbrix
