#include "keys/request_key.h"

#include "suite/velkarn_error.h"

namespace velkarn {

std::uint8_t RequestKeyMaterial(KeyRequest& request, const KeyRequestContext& context)
{
    const std::uint8_t answer = KeyIdentCode(request.identifier) == key_request::kMatch
                                    ? AskKeyMaterial(request, context)
                                    : AskKeyMaterialWithCellarin(request, context);
    if (!request.deferred)
        request.identifier = IndexedKeyIdent(answer);
    return answer;
}

void AndThen(KeyRequest& request, std::function<void(KeyRequest&)> then)
{
    if (request.deferred)
        request.deferred->then.push_back(std::move(then));
    else
        then(request);
}

void ThrowKeyRequestError(std::uint8_t answer)
{
    switch (answer) {
    case key_answer::kServerUnreachable: throw velkarn_error("ERR.KEY_COMM");
    case key_answer::kServerRefused: throw velkarn_error("ERR.KEY_ERROR");
    case key_answer::kMayNotCreate: throw velkarn_error("ERR.KEY_RIGHTS");
    default:
        if (answer & key_answer::kFailed)
            throw velkarn_error("ERR.KEY_CELLARIN");
    }
}

void RequireKeyAnswer(std::uint8_t answer)
{
    if (answer == key_answer::kCancelled)
        throw user_abort();
    ThrowKeyRequestError(answer);
}

std::uint8_t AnswerOf(const std::function<std::uint8_t()>& prompt)
{
    try {
        return prompt();
    } catch (const nobody_to_ask&) {
        throw;
    } catch (const generic_error& error) {
        return error.is_user_abort() ? key_answer::kCancelled : key_answer::kPromptFailed;
    }
}

} // namespace velkarn
