#include "base/settings_file_record.h"

#include "base/byte_io.h"
#include "base/crc32.h"
#include "base/file_system.h"
#include "base/mutex.h"
#include "base/path.h"
#include "base/xml_reader.h"
#include "base/xtextfile.h"
#include "platform/broadcast.h"
#include "platform/process.h"

#include <chrono>

namespace dori {
namespace {

constexpr std::u16string_view kSetAsideExtension = u".bad";

// Holds a file's named mutex.
class FileLock {
public:
    explicit FileLock(const xstring& key) : mutex_(u"MUTEX_DORI_SETTINGS_" + key), guard_(mutex_) {}

private:
    mutex mutex_;
    std::lock_guard<mutex> guard_;
};

xstring KeyOf(SETTINGS_LAYER layer, xstring name)
{
    const char16_t* prefix = layer == SETTINGS_LAYER::User      ? u"USER_"
                             : layer == SETTINGS_LAYER::Default ? u"DEFAULT_"
                                                                : u"FORCED_";
    return prefix + name.make_lower();
}

uint32_t MakeStamp(uint32_t id, SETTINGS_LAYER layer)
{
    ByteWriter seed;
    seed.u32(id).i64(std::chrono::steady_clock::now().time_since_epoch().count()).i32(platform::ProcessId());
    return (Crc32(seed.view()) & ~kStampLayerMask) | static_cast<uint32_t>(layer);
}

} // namespace

settings_file_record::settings_file_record(SETTINGS_LAYER layer, const xstring& folder, const xstring& name)
    : layer_(layer), key_(KeyOf(layer, name)), id_(Crc32(key_.utf16le())), path_(folder + name + u".xml")
{}

xstring settings_file_record::load(SettingsLoadErrorMode mode)
{
    using enum SettingsLoadErrorMode;
    if (!PathExists(path_))
        return {};
    std::lock_guard lock(lock_);
    const FileLock file_lock(key_);
    try {
        read_file();
        return {};
    } catch (const xml_error& error) {
        if (mode == Throw)
            throw;
        if (layer_ != SETTINGS_LAYER::User) {
            // The empty tree now stands for these bytes, so a reload does not complain again.
            contents_ = FileLoad(path_);
            return error.message();
        }
        // The user's only copy of these settings: kept beside the new file, for whoever can mend it.
        const xstring kept = UniqueFileName(path_ + kSetAsideExtension);
        xfile::move_file(kept, path_);
        const xstring told =
            error.message() + u"\n\nThe settings start afresh. The damaged file has been kept as\n" + kept;
        if (mode == SetAsideAndThrow)
            throw app_error(told);
        return mode == ReportAndSetAside ? told : xstring();
    }
}

void settings_file_record::reload()
{
    std::lock_guard lock(lock_);
    if (!PathExists(path_))
        return;
    {
        const FileLock file_lock(key_);
        read_file();
        if (!restore_handle_nodes() || layer_ != SETTINGS_LAYER::User)
            return;
        save();
    }
    announce();
}

void settings_file_record::change(const xstring& operation, const std::function<bool(settings_node&)>& editor)
{
    std::lock_guard lock(lock_);
    require_attached(operation);
    {
        const FileLock file_lock(key_);
        try {
            read_file();
        } catch (const xml_error&) {
            // The next start would only set a garbled user file aside; the values in memory are better.
            if (layer_ != SETTINGS_LAYER::User)
                throw;
        }
        if (!editor(root_))
            return;
        save();
    }
    announce();
}

bool settings_file_record::is_own_stamp(uint32_t stamp)
{
    std::lock_guard lock(lock_);
    return stamp == stamp_;
}

void settings_file_record::attach(const handle_path& path)
{
    std::lock_guard lock(lock_);
    handles_.insert(&path);
}

void settings_file_record::detach(const handle_path& path)
{
    std::lock_guard lock(lock_);
    handles_.erase(&path);
}

void settings_file_record::discard()
{
    std::lock_guard lock(lock_);
    discarded_ = true;
}

void settings_file_record::require_attached(const xstring& operation) const
{
    if (discarded_)
        throw app_error(u"xsettings::%s : Settings file has been discarded.", operation);
}

// Leaves the tree as it is when the file is missing or unchanged, and when it throws.
void settings_file_record::read_file()
{
    if (!PathExists(path_))
        return;
    SecretBytes contents = FileLoad(path_);
    if (contents == contents_)
        return;
    root_ = settings_node::from_document(xml_reader(path_).parse(), path_);
    contents_ = std::move(contents);
}

bool settings_file_record::restore_handle_nodes()
{
    bool restored = false;
    for (const handle_path* path : handles_) {
        restored = restored || !root_.find(*path);
        root_.find_or_create(*path);
    }
    return restored;
}

void settings_file_record::save()
{
    // The user's files hold cloud tokens.
    const bool is_private = layer_ == SETTINGS_LAYER::User;
    DirCreate(GetFileDir(path_), is_private ? kPrivateFolderMode : kOrdinaryFolderMode);
    SecretBytes contents = EncodeTextFile(root_.write_document(), TextEncoding::Utf8);
    FileSave(path_, contents, is_private ? kPrivateFileMode : kOrdinaryFileMode);
    contents_ = std::move(contents);
    stamp_ = MakeStamp(id_, layer_);
}

void settings_file_record::announce() const
{
    platform::PostBroadcast(GetSettingsChangedMessage(), ByteWriter().u32(stamp_).u32(id_).view());
}

} // namespace dori
