#include "engines/storage/destination.h"

#include "base/check.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/temp_files.h"
#include "engines/storage/catalog.h"
#include "platform/process.h"

namespace velkarn::storage {
namespace {

using platform::At;
using platform::Existing;

constexpr unsigned kRestoredModeBits = 01777;
constexpr std::size_t kPageSize = 4096;
// A folder that gets fewer replacements parks them beside the files that they replace. Beyond, the names that
// the writers give go to parking folders in turn, a run of files to each, so that the renames, which trail
// the writers by a sync, seldom enter the parking folder that the writers are in.
constexpr std::size_t kFilesParkedBeside = 256;
constexpr std::size_t kParkingFolders = 16;
constexpr std::size_t kFilesPerParkingRun = 2048;
/// Separates a parking folder's number from the name that a file has in it; no name holds it.
constexpr char kParkingSeparator = '/';

At Entry(const OutputFolder& folder, const xstring& name)
{
    RequireValidName(name);
    return {folder.descriptor(), name.native()};
}

/// A killed run leaves it for the next one to shred (Leftovers).
std::string TemporaryName()
{
    return MakeOwnTemporaryName(TemporaryContents::Plaintext);
}

/// Not every file system keeps modes and times, and the contents matter more.
bool MayGoWithout(const platform::Result<>& result)
{
    return result.error() == EPERM || result.error() == EOPNOTSUPP || result.error() == ENOSYS;
}

void CheckAttribute(platform::Result<> result, const xstring& path)
{
    if (!MayGoWithout(result))
        Check(result, path);
}

void SetAttributes(int object, unsigned mode, Timestamp modified, const xstring& path)
{
    CheckAttribute(platform::SetTimes(object, modified), path);
    CheckAttribute(platform::SetMode(object, mode & kRestoredModeBits), path);
}

} // namespace

OutputFolder::Turn::Turn(const OutputFolder& folder) : folder_(folder)
{
    // Those that wait sleep, rather than spin as a semaphore would.
    Naming& naming = *folder_.naming_;
    std::unique_lock lock(naming.mutex);
    naming.turn_ended.wait(lock, [&] { return naming.turns_taken < kTurns; });
    ++naming.turns_taken;
}

OutputFolder::Turn::~Turn()
{
    Naming& naming = *folder_.naming_;
    {
        const std::lock_guard lock(naming.mutex);
        --naming.turns_taken;
    }
    naming.turn_ended.notify_one();
}

OutputFolder::OutputFolder(const xstring& path, unsigned mode) : path_(WithoutTrailingSlash(NormalPath(path)))
{
    DirCreate(path_, mode);
    folder_ = Check(platform::EnterFolder(path_.native(), Links::Follow), path_);
}

xstring OutputFolder::PathOf(const xstring& name) const
{
    return JoinPath(path_, name);
}

std::optional<FileStatus> OutputFolder::Find(const xstring& name) const
{
    const auto status = platform::Stat(Entry(*this, name));
    if (status.error() == ENOENT)
        return std::nullopt;
    return Check(status, PathOf(name));
}

bool OutputFolder::CreateFolder(const xstring& name) const
{
    const auto made = platform::MakeFolder(Entry(*this, name), kPrivateFolderMode);
    if (!made && made.error() != EEXIST)
        ThrowErrno(made.error(), PathOf(name));
    return static_cast<bool>(made);
}

OutputFolder OutputFolder::Enter(const xstring& name) const
{
    const xstring path = PathOf(name);
    return {Check(platform::EnterFolder(Entry(*this, name), Links::NoFollow), path), path};
}

OutputFolder OutputFolder::EnterPath(const xstring& relative_path) const
{
    OutputFolder folder(Check(folder_.duplicate(), path_), path_);
    for (const xstring& name : relative_path.split(u"/")) {
        folder.CreateFolder(name);
        folder = folder.Enter(name);
    }
    return folder;
}

void OutputFolder::Remove(const xstring& name) const
{
    Check(platform::RemoveFile(Entry(*this, name)), PathOf(name));
}

void OutputFolder::CreateLink(const xstring& name, const xstring& target, Timestamp modified,
                              Existing existing) const
{
    const xstring path = PathOf(name);
    const At entry = Entry(*this, name);
    const At temporary(descriptor(), MakeOwnTemporaryName(TemporaryContents::Ciphertext));
    Check(platform::MakeLink(temporary, target.native()), path);
    try {
        CheckAttribute(platform::SetTimes(temporary, modified), path);
        Check(platform::Rename(temporary, entry, existing), path);
    } catch (...) {
        (void)platform::RemoveFile(temporary);
        throw;
    }
}

void OutputFolder::SetModeAndTime(unsigned mode, Timestamp modified) const
{
    SetAttributes(descriptor(), mode, modified, path_);
}

platform::Descriptor OutputFolder::PutInPlace(const std::string& temporary, const xstring& name) const
{
    const auto [parked_in, parked_as] = ParkedAt(temporary);
    const At from(parked_in, parked_as), to = Entry(*this, name);
    // Without it the name goes all the same.
    auto replaced = platform::HoldEntry(to);
    if (const auto renamed = platform::Rename(from, to, Existing::Replace); !renamed) {
        (void)platform::RemoveFile(from);
        Check(renamed, PathOf(name));
    }
    return replaced ? std::move(*replaced) : platform::Descriptor();
}

void OutputFolder::RemoveTemporary(const std::string& temporary) const noexcept
{
    const auto [folder, name] = ParkedAt(temporary);
    (void)platform::RemoveFile({folder, name});
}

bool OutputFolder::GivesMode(unsigned mode, int made) const
{
    constexpr unsigned kKnown = 1, kGiven = 2, kFlags = 2;
    std::optional<bool> gives;
    for (std::atomic<unsigned>& slot : naming_->modes_given) {
        unsigned entry = slot.load(std::memory_order_relaxed);
        if (entry == 0) {
            // The umask, or in its place a default ACL of the folder, may take bits, and a file system may
            // not keep them all. A default ACL gives the file's owner, group class and others at most what
            // the mode asks, and its other entries whatever the mode; so where the mode came out whole,
            // setting it again would change nothing.
            if (!gives) {
                const auto status = platform::Stat(made);
                gives = status && status->mode == mode;
            }
            if (slot.compare_exchange_strong(entry, mode << kFlags | kKnown | (*gives ? kGiven : 0),
                                             std::memory_order_relaxed))
                return *gives;
        }
        if (entry >> kFlags == mode)
            return (entry & kGiven) != 0;
    }
    // Too many modes to remember.
    return false;
}

OutputFolder::Parking::~Parking()
{
    for (auto& [folder, name] : folders) {
        const auto made = platform::Stat(folder.get());
        (void)folder.close();
        // Only the folder that was made here, should its name have changed hands since. One that still holds
        // something is left for the next run to clear.
        const At entry(parent.get(), name);
        if (const auto status = platform::Stat(entry); made && status && status->id == made->id)
            (void)platform::RemoveFolder(entry);
    }
}

std::pair<int, std::string> OutputFolder::ParkingPlace() const
{
    const std::size_t parked = naming_->parked.fetch_add(1, std::memory_order_relaxed);
    if (parked < kFilesParkedBeside)
        return {descriptor(), {}};
    const std::size_t index = (parked - kFilesParkedBeside) / kFilesPerParkingRun % kParkingFolders;
    Parking& parking = naming_->parking;
    const std::lock_guard lock(parking.mutex);
    while (!parking.failed && parking.folders.size() <= index) {
        // Named as a temporary of this run, so that a run that is killed leaves it to the next one.
        std::string name = MakeOwnTemporaryName(TemporaryContents::Plaintext);
        if (!parking.parent) {
            auto parent = folder_.duplicate();
            if (!parent) {
                parking.failed = true;
                break;
            }
            parking.parent = std::move(*parent);
        }
        if (!platform::MakeFolder({descriptor(), name}, kPrivateFolderMode)) {
            parking.failed = true;
            break;
        }
        auto entered = platform::EnterFolder({descriptor(), name}, Links::NoFollow);
        // Another user may have put a folder of theirs under that name between the two calls.
        const bool ours = entered && [&] {
            const auto status = platform::Stat(entered->get());
            return status && status->owner == platform::UserId();
        }();
        if (!ours) {
            // Only while the name leads to a folder of ours; whatever else holds it is not this run's to
            // remove.
            if (const auto status = platform::Stat({descriptor(), name});
                status && status->kind == platform::FileKind::Folder && status->owner == platform::UserId())
                (void)platform::RemoveFolder({descriptor(), name});
            parking.failed = true;
            break;
        }
        parking.folders.emplace_back(std::move(*entered), std::move(name));
    }
    if (parking.failed)
        return {descriptor(), {}};
    return {parking.folders[index].first.get(), std::to_string(index) + kParkingSeparator};
}

std::pair<int, std::string> OutputFolder::ParkedAt(const std::string& temporary) const
{
    const std::size_t separator = temporary.find(kParkingSeparator);
    if (separator == std::string::npos)
        return {descriptor(), temporary};
    const std::size_t index = std::stoul(temporary.substr(0, separator));
    Parking& parking = naming_->parking;
    const std::lock_guard lock(parking.mutex);
    return {parking.folders.at(index).first.get(), temporary.substr(separator + 1)};
}

template <class T>
T OutputFile::Checked(platform::Result<T> result) const
{
    if (!result)
        ThrowErrno(result.error(), folder_.PathOf(name_));
    return *std::move(result);
}

void OutputFile::CheckedAttribute(platform::Result<> result) const
{
    if (!MayGoWithout(result))
        Checked(std::move(result));
}

OutputFile::OutputFile(const OutputFolder& folder, const xstring& name, unsigned mode)
    : folder_(folder), name_(name)
{
    std::atomic<bool>& unnamed_files = folder.naming_->unnamed_files;
    if (unnamed_files.load(std::memory_order_relaxed)) {
        mode &= kRestoredModeBits;
        auto unnamed = platform::CreateUnnamedFile(folder.descriptor(), platform::Access::Write, mode);
        if (unnamed.error() != EOPNOTSUPP) {
            file_ = Checked(std::move(unnamed));
            made_with_ = mode;
            return;
        }
        unnamed_files = false;
    }
    temporary_ = TemporaryName();
    const platform::OpenOptions options{.access = platform::Access::Write,
                                        .disposition = platform::Disposition::CreateNew,
                                        .links = Links::NoFollow,
                                        .mode = kPrivateFileMode};
    file_ = Checked(platform::OpenFile({folder.descriptor(), temporary_}, options));
}

OutputFile::~OutputFile()
{
    if (!temporary_.empty())
        (void)platform::RemoveFile({folder_.descriptor(), temporary_});
}

void OutputFile::WriteAt(std::uint64_t offset, ByteView bytes) const
{
    if (!bytes.empty())
        Checked(platform::WriteAt(file_.get(), bytes.data(), bytes.size(), offset));
}

void OutputFile::WriteSparseAt(std::uint64_t offset, ByteView bytes) const
{
    std::size_t start = 0;
    for (std::size_t position = 0; position < bytes.size();) {
        const std::size_t count =
            std::min(kPageSize - (offset + position) % kPageSize, bytes.size() - position);
        if (IsAllZero(bytes.subspan(position, count))) {
            WriteAt(offset + start, bytes.subspan(start, position - start));
            start = position + count;
        }
        position += count;
    }
    WriteAt(offset + start, bytes.subspan(start));
}

void OutputFile::SetSize(std::uint64_t size) const
{
    Checked(platform::Truncate(file_.get(), size));
}

void OutputFile::SetModeAndTime(unsigned mode, Timestamp modified) const
{
    CheckedAttribute(platform::SetTimesOfNewFile(file_.get(), modified));
    mode &= kRestoredModeBits;
    if (mode != made_with_ || !folder_.GivesMode(mode, file_.get()))
        CheckedAttribute(platform::SetMode(file_.get(), mode));
}

void OutputFile::Publish(const OutputFolder& folder, const xstring& name, Existing existing)
{
    const At entry = Entry(folder, name);
    if (temporary_.empty())
        return PublishUnnamed(entry, existing);
    if (file_) {
        if (existing == Existing::Replace)
            Checked(platform::Sync(file_.get()));
        Checked(file_.close());
    }
    Checked(platform::Rename({folder_.descriptor(), temporary_}, entry, existing));
    temporary_.clear();
}

std::string OutputFile::Park()
{
    if (temporary_.empty()) {
        const auto [folder, prefix] = folder_.ParkingPlace();
        const std::string temporary = TemporaryName();
        Checked(platform::NameFile(file_.get(), {folder, temporary}));
        if (const auto closed = file_.close(); !closed) {
            (void)platform::RemoveFile({folder, temporary});
            Checked(closed);
        }
        return prefix + temporary;
    }
    Checked(file_.close());
    return std::exchange(temporary_, {});
}

/// A name that is taken cannot be replaced by a link, so such a file is given a temporary one first.
void OutputFile::PublishUnnamed(const At& entry, Existing existing)
{
    if (existing == Existing::Keep) {
        Checked(platform::NameFile(file_.get(), entry));
    } else {
        Checked(platform::Sync(file_.get()));
        const At temporary(entry.folder, TemporaryName());
        Checked(platform::NameFile(file_.get(), temporary));
        if (const auto renamed = platform::Rename(temporary, entry, existing); !renamed) {
            (void)platform::RemoveFile(temporary);
            Checked(renamed);
        }
    }
    Checked(file_.close());
}

} // namespace velkarn::storage
