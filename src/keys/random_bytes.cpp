#include "keys/random_bytes.h"

#include "components/loader.h"
#include "components/random.h"
#include "suite/velkarn_error.h"

namespace velkarn {

ComponentPtr CreateRandomGenerator()
{
    ComponentPtr generator = CreateComponent(class_id::kPseudoRandom);
    if (!generator)
        throw velkarn_error("ERR.NO_RNG");
    return generator;
}

void FillRandomBytes(MutableBytes bytes)
{
    CreateRandomGenerator()->As<IRandomGenerator>().Fill(bytes);
}

} // namespace velkarn
