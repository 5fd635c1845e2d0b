#include "engines/crypto/argon2.h"

#include "engines/crypto/gcrypt_library.h"

#include <thread>
#include <vector>

namespace velkarn::crypto {
namespace {

constexpr unsigned long kMemoryKib = 64 * 1024;
constexpr unsigned long kLanes = 4;

using Workers = std::vector<std::jthread>;

int StartLane(void* workers, gcry_kdf_job_fn_t job, void* lane) noexcept
{
    try {
        static_cast<Workers*>(workers)->emplace_back(job, lane);
    } catch (const std::exception&) {
        // With no thread to spare, the result is the same, only later.
        job(lane);
    }
    return 0;
}

int JoinLanes(void* workers) noexcept
{
    static_cast<Workers*>(workers)->clear();
    return 0;
}

} // namespace

SecretBytes Argon2id(ByteView password, ByteView salt, std::uint32_t passes, std::size_t size)
{
    const unsigned long parameters[] = {size, passes, kMemoryKib, kLanes};
    gcry_kdf_hd_t opened = nullptr;
    Check(gcry_kdf_open(&opened, GCRY_KDF_ARGON2, GCRY_KDF_ARGON2ID, parameters, std::size(parameters),
                        password.data(), password.size(), salt.data(), salt.size(), nullptr, 0, nullptr, 0));
    const Handle<gcry_kdf_hd_t> handle(opened);

    Workers workers;
    const gcry_kdf_thread_ops_t operations{&workers, StartLane, JoinLanes};
    Check(gcry_kdf_compute(handle.get(), &operations));

    SecretBytes key(size);
    Check(gcry_kdf_final(handle.get(), key.size(), key.data()));
    return key;
}

} // namespace velkarn::crypto
