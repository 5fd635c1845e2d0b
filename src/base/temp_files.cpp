#include "base/temp_files.h"

#include "base/check.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/run_mark.h"
#include "platform/xdg.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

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

constexpr std::string_view kOwnPrefix = ".velkarn-";
constexpr std::string_view kCiphertextSuffix = ".tmp";
constexpr std::string_view kPlaintextSuffix = ".part";
constexpr std::size_t kMarkDigits = 16;
constexpr std::size_t kRandomDigits = 16;

bool IsLowerHex(std::string_view text)
{
    return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

} // namespace

std::string MakeOwnTemporaryName(TemporaryContents contents)
{
    std::uint64_t number = 0;
    platform::FillRandom(&number, sizeof number);
    char random[kRandomDigits + 1];
    std::snprintf(random, sizeof random, "%016" PRIx64, number);
    const std::string_view suffix =
        contents == TemporaryContents::Plaintext ? kPlaintextSuffix : kCiphertextSuffix;
    return std::string(kOwnPrefix) + platform::ThisRunMark() + "-" + random + std::string(suffix);
}

std::optional<OwnTemporary> ParseOwnTemporaryName(std::string_view name)
{
    if (!name.starts_with(kOwnPrefix))
        return std::nullopt;
    name.remove_prefix(kOwnPrefix.size());
    TemporaryContents contents = TemporaryContents::Ciphertext;
    if (name.ends_with(kCiphertextSuffix)) {
        name.remove_suffix(kCiphertextSuffix.size());
    } else if (name.ends_with(kPlaintextSuffix)) {
        name.remove_suffix(kPlaintextSuffix.size());
        contents = TemporaryContents::Plaintext;
    } else {
        return std::nullopt;
    }
    if (name.size() != kMarkDigits + 1 + kRandomDigits || name[kMarkDigits] != '-' ||
        !IsLowerHex(name.substr(kMarkDigits + 1)) || !platform::IsRunMark(name.substr(0, kMarkDigits)))
        return std::nullopt;
    return OwnTemporary{std::string(name.substr(0, kMarkDigits)), contents};
}

xfile CreateOwnTemporary(const xstring& folder, TemporaryContents contents, unsigned mode)
{
    return xfile(JoinPath(folder, xstring::from_native(MakeOwnTemporaryName(contents))), Access::ReadWrite,
                 Disposition::CreateNew, Share::Read, mode);
}

std::vector<Leftover> FindLeftovers(int folder)
{
    std::vector<Leftover> found;
    const auto entries = platform::ListFolder(folder);
    if (!entries)
        return found;
    for (const platform::FolderEntry& entry : *entries) {
        const auto temporary = ParseOwnTemporaryName(entry.name);
        if (!temporary)
            continue;
        // Another user's run is on record in another runtime folder, so its mark says nothing here.
        const auto status = platform::Stat({folder, entry.name});
        if (!status || status->owner != platform::UserId() || !platform::IsRunGone(temporary->run))
            continue;
        found.push_back({xstring::from_native(entry.name), temporary->contents, status->kind, status->id});
    }
    return found;
}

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

xstring MakeTempName(int folder, int length, const xstring& prefix, const xstring& suffix)
{
    for (int tries = 0; tries < kMostTries; ++tries)
        if (xstring name = RandomName(length, prefix, suffix);
            platform::Stat({folder, name.native()}).error() == ENOENT)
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
