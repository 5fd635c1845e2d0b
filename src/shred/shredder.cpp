#include "shred/shredder.h"

#include "base/path.h"
#include "shred/engine.h"
#include "shred/handler_file.h"
#include "shred/handler_memory.h"
#include "shred/queue_front.h"
#include "shred/shredder_program.h"
#include "suite/options.h"

#include <algorithm>

namespace velkarn {
namespace {

unsigned NormalPasses(unsigned passes)
{
    if (passes == kDefaultPasses)
        passes = static_cast<unsigned>(std::max(GetIntegerOption(IntegerOption::ShreddingPasses), 1));
    return std::min(passes, kMaxPasses);
}

} // namespace

ShredderBase::ShredderBase(std::unique_ptr<shredding_queue::handler> handler)
    : handler_(std::move(handler)), reporter_(std::make_unique<ShredReporter>()),
      front_(std::make_unique<ShredQueueFront>(*handler_, *reporter_))
{}

ShredderBase::~ShredderBase() = default;

void ShredderBase::Enqueue(const xstring& path, unsigned passes, ShredReport report)
{
    front_->EnqueueObject(LocateShredObject(path), NormalPasses(passes), report);
}

void ShredderBase::EnqueueFolderIfEmpty(const xstring& folder, ShredReport report)
{
    front_->EnqueueFolderIfEmpty(LocateShredObject(folder), report);
}

std::vector<xstring> ShredderBase::EnqueueLeftovers(ShredReport report)
{
    return front_->EnqueueLeftovers(report);
}

void ShredderBase::Shred(const xstring& path, unsigned passes, ShredReport report)
{
    Enqueue(path, passes, report);
    Start();
}

std::size_t ShredderBase::failures() const
{
    return reporter_->failures();
}

Shredder::Shredder(ShredObserver observer)
    : ShredderBase(std::make_unique<shredding_queue::handler_memory>()),
      engine_(std::make_unique<ShreddingEngine>(*handler_, *reporter_, std::move(observer)))
{}

Shredder::~Shredder()
{
    engine_->CancelQueues();
}

void Shredder::Start()
{
    engine_->Run();
    reporter_->ShowNotices();
}

void Shredder::ShredEach(const std::vector<xstring>& paths, unsigned passes, ShredReport report)
{
    passes = NormalPasses(passes);
    // All are located first: one of them may be the current folder, or a link that leads to another.
    for (const xstring& object : Locate(paths, report)) {
        if (TryEnqueue(object, passes, report) && !engine_->Run())
            break;
    }
    reporter_->ShowNotices();
}

void Shredder::ShredTogether(const std::vector<xstring>& paths, unsigned passes, ShredReport report)
{
    passes = NormalPasses(passes);
    for (const xstring& object : Locate(paths, report))
        TryEnqueue(object, passes, report);
    Start();
}

std::vector<xstring> Shredder::Locate(const std::vector<xstring>& paths, ShredReport report)
{
    std::vector<xstring> objects;
    for (const xstring& path : paths) {
        try {
            if (!shredding_queue::IsGone(WithoutTrailingSlash(path)))
                objects.push_back(LocateShredObject(path));
        } catch (const generic_error& error) {
            reporter_->Failure(error.message(), report);
        }
    }
    return objects;
}

bool Shredder::TryEnqueue(const xstring& object, unsigned passes, ShredReport report)
{
    if (shredding_queue::IsGone(object))
        return false;
    try {
        front_->EnqueueObject(object, passes, report);
        return true;
    } catch (const generic_error&) {
        return false;
    }
}

AsyncShredder::AsyncShredder() : ShredderBase(std::make_unique<shredding_queue::handler_file>()) {}

void AsyncShredder::Start()
{
    StartShredderProgram();
}

} // namespace velkarn
