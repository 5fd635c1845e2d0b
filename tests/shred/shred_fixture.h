#pragma once

#include "base/file_system.h"
#include "base/xfile.h"
#include "engines/crypto/crypto_engines.h"
#include "shred/engine.h"
#include "shred/handler_file.h"
#include "shred/handler_memory.h"
#include "shred/queue_front.h"
#include "suite/options.h"
#include "support/core/files.h"
#include "support/prompts/scripted_prompts.h"

#include <gmock/gmock.h>

namespace velkarn {

using Tree = std::map<std::string, std::string>;

class ShredFixture : public testing::Test {
protected:
    ShredFixture()
    {
        RegisterCryptoEngines();
        DeleteTree(shredding_queue::GetShredderQueueDir());
        SetBooleanOption(BooleanOption::FullNameObfuscation, false);
    }

    xstring Path(std::string_view name) const { return xstring::from_native(dir_ / name); }
    void Make(const Tree& files) const
    {
        for (const auto& [name, contents] : files)
            test::WriteFile(dir_ / name, contents);
    }
    Tree Left() const { return test::Snapshot(dir_.path()); }

    /// As an open container is held.
    xfile Hold(std::string_view name) const
    {
        return xfile(Path(name), Access::Read, Disposition::OpenExisting, Share::Read);
    }

    void Enqueue(shredding_queue::handler& queues, std::string_view name, unsigned passes = 1)
    {
        ShredQueueFront(queues, reporter_)
            .EnqueueObject(LocateShredObject(Path(name)), passes, ShredReport::Ask);
    }
    bool Drain(shredding_queue::handler& queues, ShredObserver observer = {})
    {
        const ShredDelays none{.busy_file = {}, .retry = {}};
        return ShreddingEngine(queues, reporter_, std::move(observer), none).Run();
    }

    test::TempDir dir_;
    test::ScriptedPrompts user_;
    ShredReporter reporter_;
};

} // namespace velkarn
