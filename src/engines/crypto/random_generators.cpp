#include "components/random.h"
#include "engines/crypto/classes.h"
#include "engines/crypto/gcrypt_library.h"

namespace velkarn::crypto {
namespace {

/// Has no state of its own, so no two threads or processes can ever repeat each other.
class RandomGenerator final : public Component, public IRandomGenerator {
public:
    using Component::Component;

    void Fill(MutableBytes bytes) override
    {
        if (!bytes.empty())
            gcry_randomize(bytes.data(), bytes.size(), GCRY_STRONG_RANDOM);
    }

    std::uint64_t Next64() override
    {
        std::uint64_t value = 0;
        gcry_randomize(&value, sizeof value, GCRY_STRONG_RANDOM);
        return value;
    }
};

} // namespace

void RegisterRandomGenerators()
{
    Register<RandomGenerator>({class_id::kTrueRandom, ComponentKind::Random, u"True Random Generator"});
    Register<RandomGenerator>({class_id::kPseudoRandom, ComponentKind::Random, u"Pseudo-Random Generator"});
}

} // namespace velkarn::crypto
