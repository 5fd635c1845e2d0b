#pragma once

#include "components/callbacks.h"

#include <exception>
#include <optional>
#include <vector>

namespace velkarn::storage {

/// What an add or an extraction says to its caller, and asks of it.
class Dialogue {
public:
    explicit Dialogue(const TransferCallbacks& callbacks) : callbacks_(callbacks) {}

    /// Runs once, before the first question about an object (not before progress), and throws to ask none.
    void BeforeAsking(std::function<void()> call) { before_asking_ = std::move(call); }

    /// The name under which the incoming object goes on, which is taken only when the answer was to replace;
    /// nothing to skip it. `find` describes what holds a name.
    std::optional<xstring>
    SettleName(const xstring& name, const std::function<ConflictingFile()>& incoming,
               const std::function<std::optional<ConflictingFile>(const xstring&)>& find);

    /// Returns, with the object added to `failed`, only when the caller chooses to go on.
    void ReportFailure(const xstring& object, std::exception_ptr failure, std::vector<xstring>& failed);

    /// These throw `user_abort` when the caller cancels.
    void ShowText(const xstring& text);
    void SetTotal(std::uint64_t bytes, std::size_t files);
    /// `bytes` more are done, and the file at hand stands at `position` of `size`.
    void Advance(std::uint64_t bytes, std::size_t files, std::uint64_t position = 0, std::uint64_t size = 0);
    void Finish();

private:
    template <class Call>
    auto Ask(Call call);
    template <class Call>
    auto Question(Call call);
    void Show(int file_position);

    const TransferCallbacks& callbacks_;
    std::function<void()> before_asking_;
    xstring text_;
    std::uint64_t total_ = 0;
    std::uint64_t done_ = 0;
    bool ending_ = false; ///< A callback has thrown or said stop, so no failure is asked about again.
};

} // namespace velkarn::storage
