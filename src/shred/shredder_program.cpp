#include "shred/shredder_program.h"

#include "base/check.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "shred/list_file.h"
#include "suite/folders.h"

namespace velkarn {
namespace {

constexpr char16_t kCannotStart[] = u"Unable to start shredder";

platform::Result<> Spawn(const std::vector<std::string>& arguments)
{
    // From the root, so that it keeps no folder of the caller's busy.
    return platform::SpawnDetached((GetProgramDir() + u"Shredder").native(), arguments, {.folder = "/"});
}

} // namespace

void StartShredderProgram()
{
    Check(Spawn({"/quiet"}), kCannotStart);
}

void ShredItems(const std::vector<xstring>& paths)
{
    const std::string list = WriteListFile(u"Shred", paths).native();
    const platform::Result<> started = Spawn({"/list", list});
    if (!started)
        (void)platform::RemoveFile(list);
    Check(started, kCannotStart);
}

} // namespace velkarn
