#include "suite/installation.h"

#include "base/drives.h"
#include "base/error.h"
#include "base/file_streams.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/system.h"
#include "components/loader.h"
#include "suite/folders.h"

namespace velkarn {
namespace {

/// No component has these classes. The loader lists one when its product is completely installed.
constexpr Guid kVelkarnProductClass(0x11056249, 0xC369, 0x49CA, 0xB0E8, 0x326B5C32AD3C);
constexpr Guid kFerrowinProductClass(0x11056249, 0xC369, 0x49CA, 0xB0E8, 0x326B5C32AD3D);

struct Product {
    const char* name;
    Guid registered_class;
    BooleanOption complete;
    const char* completion_program;
};

constexpr Product kVelkarn{"Velkarn", kVelkarnProductClass, BooleanOption::InstallationComplete, "Quorvane"};
constexpr Product kFerrowin{"Ferrowin", kFerrowinProductClass, BooleanOption::FerrowinInstallationComplete,
                            "Tolvane"};

void RunCompanion(const xstring& program, const xstring& failure)
{
    try {
        RunProgramAndWait(GetProgramDir() + program);
    } catch (generic_error& error) {
        error.set_prefix(failure);
        throw;
    }
}

bool IsComplete(const Product& product)
{
    return IsPortableInstallation() ? GetBooleanOption(product.complete)
                                    : IsComponentRegistered(product.registered_class);
}

/// At the root of the drive, the product's name is either its launcher or the folder of its programs.
void CleanPortableInstallation(const Product& product)
{
    if (!VolumeHasStreams(GetProgramDir()))
        return;
    const xstring path = GetMountPoint(GetProgramDir()) + product.name;
    if (FileExists(path))
        RemoveDownloadMarks(path);
    if (DirExists(path))
        for (const DirEntry& entry : ListDir(path))
            if (entry.kind == FileKind::File)
                RemoveDownloadMarks(JoinPath(path, entry.name));
}

void Complete(const Product& product)
{
    if (IsComplete(product))
        return;
    if (IsPortableInstallation())
        CleanPortableInstallation(product);
    else
        RunCompanion(product.completion_program,
                     Format(u"Unable to complete %s installation.", product.name));
}

} // namespace

void RegisterInstalledProduct()
{
    RegisterComponent(
        {kVelkarn.registered_class, ComponentKind{}, kVelkarn.name, [] { return ComponentPtr(); }});
}

void FinishInstallation()
{
    Complete(kVelkarn);
}

void CompleteFerrowinInstallation()
{
    Complete(kFerrowin);
}

void RemoveDownloadMarks(const xstring& path)
{
    // The marks are harmless, and the drive may well be read-only; one that stays does not keep the others.
    std::vector<xstring> names;
    try {
        names = ListStreams(path);
    } catch (const win_error&) {
        return;
    }
    for (const xstring& name : names) {
        try {
            RemoveStream(path, name);
        } catch (const win_error&) {
        }
    }
}

void OpenCryptoSettings()
{
    RunCompanion(u"Tessaly", u"Unable to open Crypto Settings panel.");
}

bool IsVelkarnInstalled()
{
    return PathExists(GetProgramDir() + u"VelkarnBrowser");
}

bool IsFerrowinInstalled()
{
    return PathExists(GetProgramDir() + u"FwShell");
}

} // namespace velkarn
