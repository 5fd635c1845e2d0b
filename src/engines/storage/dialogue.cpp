#include "engines/storage/dialogue.h"

#include "engines/storage/catalog.h"
#include "suite/velkarn_error.h"

#include <utility>

namespace velkarn::storage {
namespace {

// What a file costs beyond its bytes, so that the bar also moves through small and empty ones.
constexpr std::uint64_t kWeightOfFile = 8192;

/// Short of the end, which only Finish announces.
int PerMille(std::uint64_t part, std::uint64_t whole)
{
    const double fraction = whole == 0 ? 0 : static_cast<double>(part) / static_cast<double>(whole);
    return static_cast<int>(std::min(fraction * kProgressDone, kProgressDone - 1.0));
}

} // namespace

template <class Call>
auto Dialogue::Question(Call call)
{
    if (const std::function<void()> before = std::exchange(before_asking_, {})) {
        // What it throws ends the operation, as what a callback throws does: nobody is asked about it.
        ending_ = true;
        before();
        ending_ = false;
    }
    return Ask(call);
}

template <class Call>
auto Dialogue::Ask(Call call)
{
    ending_ = true;
    const auto answer = call();
    ending_ = false;
    return answer;
}

std::optional<xstring>
Dialogue::SettleName(const xstring& wanted, const std::function<ConflictingFile()>& incoming,
                     const std::function<std::optional<ConflictingFile>(const xstring&)>& find)
{
    xstring name = wanted;
    while (std::optional<ConflictingFile> existing = find(name)) {
        if (!callbacks_.replace)
            throw velkarn_error("STORAGE.ERR_NAME_TAKEN", existing->path);
        NameConflict conflict{incoming(), *std::move(existing), {}};
        switch (Question([&] { return callbacks_.replace(conflict); })) {
        case ReplaceAnswer::Replace: return name;
        case ReplaceAnswer::Skip: return std::nullopt;
        case ReplaceAnswer::Cancel: throw user_abort();
        case ReplaceAnswer::Versioned:
            return VersionedName(name, [&](const xstring& candidate) { return find(candidate).has_value(); });
        case ReplaceAnswer::Rename:
            RequireValidName(conflict.new_name);
            name = conflict.new_name;
            break;
        }
    }
    return name;
}

void Dialogue::ReportFailure(const xstring& object, std::exception_ptr failure, std::vector<xstring>& failed)
{
    try {
        std::rethrow_exception(failure);
    } catch (const generic_error& error) {
        if (ending_ || error.is_user_abort() || !callbacks_.error)
            throw;
        ending_ = Question([&] { return callbacks_.error(object, error); }) == ErrorAction::Abort;
        if (ending_)
            throw;
    }
    failed.push_back(object);
}

void Dialogue::ShowText(const xstring& text)
{
    if (!callbacks_.progress)
        return;
    text_ = text;
    Show(0);
}

void Dialogue::SetTotal(std::uint64_t bytes, std::size_t files)
{
    total_ = bytes + files * kWeightOfFile;
}

void Dialogue::Advance(std::uint64_t bytes, std::size_t files, std::uint64_t position, std::uint64_t size)
{
    done_ += bytes + files * kWeightOfFile;
    Show(PerMille(position, size));
}

void Dialogue::Finish()
{
    if (callbacks_.progress)
        callbacks_.progress(text_, kProgressDone, kProgressDone);
}

void Dialogue::Show(int file_position)
{
    if (callbacks_.progress &&
        !Ask([&] { return callbacks_.progress(text_, file_position, PerMille(done_, total_)); }))
        throw user_abort();
}

} // namespace velkarn::storage
