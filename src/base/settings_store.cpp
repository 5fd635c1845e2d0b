#include "base/settings_store.h"

#include "base/byte_io.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/settings_file_record.h"

#include <cstdio>
#include <thread>

namespace dori {
namespace {

struct Layer {
    const char16_t* name;
    std::mutex lock;
    xstring folder;
    xmap<xstring_nocase, std::shared_ptr<settings_file_record>> files;

    void discard_files()
    {
        for (const auto& [file_name, record] : files)
            record->discard();
        files.clear();
    }
};

struct Store {
    Layer layers[3] = {{u"User"}, {u"Default"}, {u"Forced"}};

    std::mutex policy_lock;
    SettingsLoadErrorMode mode = SettingsLoadErrorMode::ReportAndSetAside;
    SettingsErrorReporter reporter;
};

// Never destroyed: static objects and late threads still use their handles while the process ends.
Store& TheStore()
{
    static Store& store = *new Store;
    return store;
}

Layer& LayerOf(SETTINGS_LAYER layer)
{
    return TheStore().layers[static_cast<int>(layer) - 1];
}

SettingsLoadErrorMode LoadErrorMode()
{
    std::lock_guard lock(TheStore().policy_lock);
    return TheStore().mode;
}

void ReportLoadError(const xstring& message)
{
    const xstring caption = u"Settings File Loader";
    std::unique_lock lock(TheStore().policy_lock);
    const SettingsErrorReporter reporter = TheStore().reporter;
    lock.unlock();
    if (reporter)
        reporter(caption, message);
    else
        std::fprintf(stderr, "%s: %s\n", caption.native().c_str(), message.native().c_str());
}

// At login the folder may lie on a drive that is not ready yet.
bool BecomesWritable(const xstring& folder)
{
    constexpr int kAttempts = 10;
    constexpr std::chrono::seconds kPause(2);
    for (int attempt = 1; !IsDirWritable(folder); ++attempt) {
        if (attempt == kAttempts)
            return false;
        std::this_thread::sleep_for(kPause);
    }
    return true;
}

} // namespace

void SetSettingsDir(const xstring& folder, SETTINGS_LAYER layer)
{
    const xstring path = WithoutTrailingSlash(NormalPath(folder));
    if (PathExists(path)) {
        if (!DirExists(path))
            throw app_error(u"SetSettingsDir : Not a directory.\n" + path);
        if (layer == SETTINGS_LAYER::User && !BecomesWritable(path))
            throw app_error(u"SetSettingsDir : Specified directory is not accessible.\n" + path);
    }
    Layer& target = LayerOf(layer);
    std::lock_guard lock(target.lock);
    if (std::exchange(target.folder, WithTrailingSlash(path)) != WithTrailingSlash(path))
        target.discard_files();
}

void DiscardSettings()
{
    for (Layer& layer : TheStore().layers) {
        std::lock_guard lock(layer.lock);
        layer.discard_files();
    }
}

void SetSettingsLoadErrorMode(SettingsLoadErrorMode mode)
{
    std::lock_guard lock(TheStore().policy_lock);
    TheStore().mode = mode;
}

void SetSettingsErrorReporter(SettingsErrorReporter reporter)
{
    std::lock_guard lock(TheStore().policy_lock);
    TheStore().reporter = std::move(reporter);
}

std::shared_ptr<settings_file_record> LoadSettingsFile(const xstring& name, SETTINGS_LAYER layer)
{
    Layer& source = LayerOf(layer);
    std::unique_lock lock(source.lock);
    if (const auto* loaded = source.files.lookup(name))
        return *loaded;
    if (source.folder.empty())
        throw app_error(u"settings_file_record : %s settings directory has not been set.", source.name);

    auto record = std::make_shared<settings_file_record>(layer, source.folder, name);
    const xstring complaint = record->load(LoadErrorMode());
    source.files.insert(name, record);

    // A message box runs an event loop, and that reads settings.
    lock.unlock();
    if (!complaint.empty())
        ReportLoadError(complaint);
    return record;
}

void OnSettingsChanged(uint32_t stamp, uint32_t id)
{
    if ((stamp & kStampLayerMask) == 0)
        return;
    Layer& layer = LayerOf(static_cast<SETTINGS_LAYER>(stamp & kStampLayerMask));
    std::lock_guard lock(layer.lock);
    for (const auto& [name, record] : layer.files) {
        if (record->id() == id && !record->is_own_stamp(stamp))
            record->reload();
    }
}

void OnSettingsChanged(ByteView payload)
{
    ByteReader message(payload);
    const uint32_t stamp = message.u32();
    OnSettingsChanged(stamp, message.u32());
}

void ReloadAllSettings()
{
    for (Layer& layer : TheStore().layers) {
        std::lock_guard lock(layer.lock);
        for (const auto& [name, record] : layer.files)
            record->reload();
    }
}

} // namespace dori
