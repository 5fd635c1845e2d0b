#pragma once

#include "base/bytes.h"
#include "components/callbacks.h"

namespace velkarn {
class IHashFunction;
}

/// The check values with which storages of formats 6 and 7, and the copies of a key kept for YubiKeys, prove
/// a key. Their round count comes from the file and may be anything up to 2^32 - 1, so the work is counted
/// out to `progress`, whose false ends it with user_abort; a check too short to notice reports nothing.
namespace velkarn {

/// The HMAC key: the storage key's bytes reversed and complemented, cut or padded to 64.
SecretBytes CheckValueKey(ByteView key);

/// Round i takes the HMAC of the numbers 0 to i and the last round's result, which starts as zeros. The
/// numbers are taken in once, so time grows with the rounds and memory not at all.
SecretBytes IteratedHmac(IHashFunction& hmac, std::uint32_t rounds, const ProgressCallback& progress = {});

/// One HMAC over the numbers 0 to i followed by zeros, for each round i in turn: no round sees another's
/// result. What is hashed grows with the square of the rounds, and so does the time; memory does not.
SecretBytes ChainlessHmac(IHashFunction& hmac, std::uint32_t rounds, const ProgressCallback& progress = {});

/// A progress window with a Cancel button, for a check long enough to report.
ProgressCallback KeyCheckProgress(const xstring& title);

} // namespace velkarn
