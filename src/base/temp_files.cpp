#include "base/temp_files.h"

#include "base/check.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/xdg.h"

#include <algorithm>

namespace dori {
namespace {

constexpr int kMostTries = 1000;
constexpr int kLongestName = 255;
/// 72 random bits: nobody can guess the name and take it first, so one try is enough.
constexpr int kUnguessableLength = 12;

xstring RandomName(int length, const xstring& prefix, const xstring& suffix)
{
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string letters(static_cast<std::size_t>(std::clamp(length, 0, kLongestName)), '\0');
    platform::FillRandom(letters.data(), letters.size());
    for (char& letter : letters)
        letter = kAlphabet[static_cast<unsigned char>(letter) % kAlphabet.size()];

    const std::string name = prefix.native() + letters + suffix.native();
    return xstring::from_native(std::string_view(name).substr(0, kLongestName));
}

} // namespace

xstring FetchTempDir()
{
    for (const std::string& candidate : {platform::Environment("TMPDIR"), std::string("/tmp"),
                                         platform::HomeFolder(), platform::CurrentFolder().value_or("")})
        if (const xstring folder = xstring::from_native(candidate); IsDirWritable(folder))
            return WithoutTrailingSlash(NormalPath(folder));
    throw win_error(ErrorCode::PathNotFound, u"FetchTempDir : Unable to find temporary directory.");
}

xstring GetTempDir()
{
    return WithTrailingSlash(FetchTempDir());
}

xstring MakeTempName(const xstring& folder, int length, const xstring& prefix, const xstring& suffix)
{
    for (int tries = 0; tries < kMostTries; ++tries)
        if (xstring name = RandomName(length, prefix, suffix); !PathExists(JoinPath(folder, name)))
            return name;
    return {};
}

xfile CreateTempFile(const xstring& folder, const xstring& prefix, const xstring& suffix, unsigned mode)
{
    return xfile(JoinPath(folder, RandomName(kUnguessableLength, prefix, suffix)), Access::ReadWrite,
                 Disposition::CreateNew, Share::Read, mode);
}

xstring CreateTempDir(const xstring& parent, const xstring& prefix)
{
    xstring folder = NormalPath(JoinPath(parent, RandomName(kUnguessableLength, prefix, {})));
    Check(platform::MakeFolder(folder.native(), kPrivateFolderMode), u"DirCreate : ", folder);
    return folder;
}

} // namespace dori
