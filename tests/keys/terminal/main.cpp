// Creates the key block in the file that the argument names, or opens it when it exists, and prints the key.

#include "base/encoders.h"
#include "base/file_system.h"
#include "cli/console.h"
#include "components/algorithms.h"
#include "engines/engines.h"
#include "keys/storage_key.h"
#include "suite/component_helpers.h"

using namespace velkarn;

int main(int, char** argv)
{
    return RunConsoleProgram([&] {
        RegisterEngines();
        const xstring path = xstring::from_native(argv[1]);
        const KeyParameters parameters = MakeKeyParameters(GetHashSettings(*CreateDefaultHashFunction()),
                                                           GetCipherSettings(*CreateDefaultCipher()));
        const KeyBlockRecord record = FileExists(path)
                                          ? MatchStorageKey({}, parameters, FileLoad(path), "block")
                                          : CreateStorageKey({}, parameters, "block");
        FileSave(path, record.stored_block);
        PrintLine("key=" + EncoderBase64().encode(record.key));
        return 0;
    });
}
