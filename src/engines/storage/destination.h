#pragma once

#include "base/bytes.h"
#include "base/xstring.h"
#include "platform/file_io.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The one way for stored names to reach the disk, in extraction and in recovery. All of it works from folder
// descriptors and follows no link, and a name that is empty, "." or "..", or holds "/" or NUL, throws.
namespace velkarn::storage {

/// Threads may share one.
class OutputFolder {
public:
    /// Held while creating files here and naming them. The kernel locks a folder for every name that it adds,
    /// and threads that wait for that lock spin; a few that take turns keep it as busy as many would.
    class [[nodiscard]] Turn {
    public:
        explicit Turn(const OutputFolder& folder);
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        const OutputFolder& folder_;
    };

    /// The destination itself, which may be reached through links. What is missing of it is created.
    explicit OutputFolder(const xstring& path, unsigned mode = platform::kOrdinaryFolderMode);

    const xstring& path() const { return path_; }
    int descriptor() const { return folder_.get(); }
    xstring PathOf(const xstring& name) const;

    /// Nothing when the name is free.
    std::optional<platform::FileStatus> Find(const xstring& name) const;
    /// A private one. False when the name is taken.
    bool CreateFolder(const xstring& name) const;
    /// Throws for anything but a real folder.
    OutputFolder Enter(const xstring& name) const;
    /// Creates and enters, one after the other, the folders of a path that is joined by "/".
    OutputFolder EnterPath(const xstring& relative_path) const;
    /// Not for folders.
    void Remove(const xstring& name) const;
    void CreateLink(const xstring& name, const xstring& target, platform::Timestamp modified,
                    platform::Existing existing) const;
    void SetModeAndTime(unsigned mode, platform::Timestamp modified) const;
    /// Gives a file that lies here under a temporary name of ours its own name, in place of the file that has
    /// it, which is never a folder. The temporary is gone either way. The file that it replaced is held by
    /// what it returns, when it can be, and only freed when that is closed: where the file system discards
    /// freed blocks at once, that waits for the device.
    platform::Descriptor PutInPlace(const std::string& temporary, const xstring& name) const;
    void RemoveTemporary(const std::string& temporary) const noexcept;

private:
    friend class OutputFile;

    static constexpr unsigned kTurns = 3;
    /// Folders of ours inside this one, where files wait to replace others once many do: their names then
    /// take no turns here, where the replacing renames take theirs. Removed when they are empty.
    struct Parking {
        ~Parking();

        std::mutex mutex;
        platform::Descriptor parent;
        std::vector<std::pair<platform::Descriptor, std::string>> folders;
        bool failed = false;
    };
    /// Modes that files without a name were made with here, each with whether the first of them got it whole;
    /// 0 for a free slot, else the mode shifted past two flags: known, and given.
    static constexpr std::size_t kModesGiven = 8;
    using ModesGiven = std::array<std::atomic<unsigned>, kModesGiven>;
    struct Naming {
        std::mutex mutex;
        std::condition_variable turn_ended;
        unsigned turns_taken = 0;
        /// Until the file system says that it cannot make them.
        std::atomic<bool> unnamed_files = true;
        std::atomic<std::size_t> parked = 0;
        Parking parking;
        ModesGiven modes_given{};
    };

    /// `made` is a file that was just made here without a name, with `mode`: it has that mode exactly, and
    /// so does every other made here with it. False when unsure.
    bool GivesMode(unsigned mode, int made) const;

    /// Where the next file that is to replace another waits: this folder or one of the parking folders, and
    /// the prefix that marks the latter in its temporary name.
    std::pair<int, std::string> ParkingPlace() const;
    /// The folder that holds a parked file and the file's name there.
    std::pair<int, std::string> ParkedAt(const std::string& temporary) const;

    OutputFolder(platform::Descriptor folder, xstring path)
        : folder_(std::move(folder)), path_(std::move(path))
    {}

    platform::Descriptor folder_;
    xstring path_;
    std::unique_ptr<Naming> naming_ = std::make_unique<Naming>();
};

/// A file without a name, or a private one under a temporary name where the file system cannot do without. It
/// is gone unless it is published, and it has its name only once it is whole.
class OutputFile {
public:
    /// `folder` and `name` must outlive it; `name` is only for messages. A file without a name is made with
    /// `mode` at once, since nobody can reach it before it has one; SetModeAndTime with that mode then need
    /// not set it again.
    OutputFile(const OutputFolder& folder, const xstring& name, unsigned mode = platform::kPrivateFileMode);
    OutputFile(const OutputFolder& folder, xstring&& name,
               unsigned mode = platform::kPrivateFileMode) = delete;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// Threads may write different parts at once.
    void WriteAt(std::uint64_t offset, ByteView bytes) const;
    /// The same, but pages of zeros stay holes. Needs SetSize.
    void WriteSparseAt(std::uint64_t offset, ByteView bytes) const;
    void SetSize(std::uint64_t size) const;
    /// Set-id bits are dropped.
    void SetModeAndTime(unsigned mode, platform::Timestamp modified) const;

    /// Gives it its name, in any folder of the same file system. What it replaces is never a folder, and goes
    /// only once the new contents are on disk.
    void Publish(const OutputFolder& folder, const xstring& name, platform::Existing existing);
    /// For a file that is to replace another once the file system has been synced: leaves it in its folder
    /// under a temporary name of ours, unsynced, and returns that name, which is then the caller's to put in
    /// place or remove.
    std::string Park();

private:
    void PublishUnnamed(const platform::At& entry, platform::Existing existing);

    /// Check, with a path that is only put together for the message: files are made in numbers.
    template <class T>
    T Checked(platform::Result<T> result) const;
    void CheckedAttribute(platform::Result<> result) const;

    const OutputFolder& folder_;
    const xstring& name_;
    std::string temporary_; ///< Empty for a file without a name, and once it is published.
    /// What a file without a name was made with; a private one always has its mode set.
    std::optional<unsigned> made_with_;
    platform::Descriptor file_;
};

} // namespace velkarn::storage
