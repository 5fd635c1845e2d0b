#pragma once

#include "base/error.h"
#include "suite/catalogue.h"

namespace velkarn {

/// A failure that the user is to read, named by its catalogue key.
class velkarn_error : public generic_error {
public:
    explicit velkarn_error(const xstring& key);
    /// The detail, usually a path, follows the text on a line of its own.
    velkarn_error(const xstring& key, const xstring& detail);

    /// The text is the catalogue's format for the arguments.
    template <class... Arguments>
    static velkarn_error formatted(const xstring& key, const Arguments&... arguments)
    {
        return velkarn_error(FormattedText{GetMessageText(key, arguments...)});
    }

    std::unique_ptr<generic_error> clone() const override;

private:
    struct FormattedText {
        xstring text;
    };
    explicit velkarn_error(FormattedText text);
};

/// A prompt was needed, and there is neither a display nor a terminal.
class nobody_to_ask : public velkarn_error {
public:
    nobody_to_ask();

    std::unique_ptr<generic_error> clone() const override;
};

} // namespace velkarn
