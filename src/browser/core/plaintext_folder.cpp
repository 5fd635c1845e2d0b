#include "browser/core/plaintext_folder.h"

#include "base/file_system.h"
#include "base/path.h"
#include "base/temp_files.h"
#include "browser/core/messages.h"
#include "shred/shredder.h"

#include <map>
#include <set>
#include <utility>

namespace velkarn::browser {

PlaintextFolder::PlaintextFolder() : path_(CreateTempDir(FetchTempDir())) {}

PlaintextFolder::~PlaintextFolder()
{
    try {
        Shred();
    } catch (const std::exception& error) {
        TellError(error);
    }
}

void PlaintextFolder::Shred()
{
    if (std::exchange(settled_, true) || !PathExists(path_))
        return;
    try {
        AsyncShredder().Shred(path_);
    } catch (generic_error& error) {
        error.add_prefix(Format(u"%s \"%s\"", GetMessageText("BROWSER.ERR_SHREDDING_FAILURE"), path_));
        throw;
    }
}

std::vector<xstring> PlaintextFolder::Receive(IStorageAgent& storage,
                                              const std::vector<const IEncryptedItem*>& items,
                                              const ProgressCallback& progress)
{
    std::vector<xstring> paths;
    std::set<xstring> names;
    std::map<std::pair<IEncryptedDirectory*, xstring>, std::vector<const IEncryptedItem*>> runs;
    for (const IEncryptedItem* item : items) {
        const xstring name = item->GetName();
        const bool free = names.insert(name).second && !PathExists(JoinPath(path_, name));
        const xstring folder = free ? path_ : CreateTempDir(path_);
        paths.push_back(JoinPath(folder, name));
        runs[{item->GetDirectory(), folder}].push_back(item);
    }
    const ScopedModeWord deleted_too(storage, ModeWord::ReadDeleted);
    for (const auto& [route, run] : runs)
        route.first->RunExtract(run, route.second, {{}, {}, progress});
    return paths;
}

} // namespace velkarn::browser
