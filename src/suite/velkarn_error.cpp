#include "suite/velkarn_error.h"

#include "suite/catalogue.h"

namespace velkarn {

velkarn_error::velkarn_error(const xstring& key) : generic_error(ErrorKind::Product, GetMessageText(key)) {}

velkarn_error::velkarn_error(const xstring& key, const xstring& detail)
    : generic_error(ErrorKind::Product, GetMessageText(key) + u'\n' + detail)
{}

velkarn_error::velkarn_error(FormattedText text) : generic_error(ErrorKind::Product, std::move(text.text)) {}

std::unique_ptr<generic_error> velkarn_error::clone() const
{
    return std::make_unique<velkarn_error>(*this);
}

nobody_to_ask::nobody_to_ask() : velkarn_error("ERR.NOBODY_TO_ASK") {}

std::unique_ptr<generic_error> nobody_to_ask::clone() const
{
    return std::make_unique<nobody_to_ask>(*this);
}

} // namespace velkarn
