// The files of the shredding queue, and list files. They are only read here: nothing is shredded.

#include "fuzz/targets/target.h"

#include "base/path.h"
#include "shred/list_file.h"
#include "shred/record_file.h"
#include "shred/record_ids.h"

namespace fuzz {
namespace {

using namespace shredding_queue;

queue_record SampleRecord(std::uint32_t id)
{
    return {.id = id,
            .passes_word = MakePassesWord(1, ShredReport::Silent),
            .folder = u"/folder/",
            .current_name = u"random",
            .initial_name = u"name"};
}

bool RunQueue(ByteView input)
{
    Accepts([&] {
        RecordIds ids(ScratchFile(input));
        ids.Release(ids.Allocate());
    });

    RecordFile file(ScratchFile(input));
    std::vector<queue_record> records = file.ReadAll();
    for (const queue_record& record : records)
        Expect(IsAbsolutePath(record.folder) && GetFileName(record.current_path()) == record.current_name &&
                   !record.current_name.empty() && record.current_name != u"." &&
                   record.current_name != u"..",
               "a record names one object in its folder");

    file.DropDamagedTail();
    file.Append(records.emplace_back(SampleRecord(9)));
    for (const queue_record& record : records) {
        Expect(file.Front() == record, "a queue gives its records in order, and loses no new one");
        file.PopFront();
    }
    Expect(!file.Front(), "a queue ends after its last record");
    return records.size() > 1;
}

Seeds QueueSeeds()
{
    const xstring path = ScratchPath();
    RecordFile file(path);
    for (std::uint32_t id = 1; id <= 3; ++id)
        file.Append(SampleRecord(id));
    Seeds seeds{ContentsOf(path)};
    file.PopFront();
    seeds.push_back(ContentsOf(path));
    return seeds;
}

bool RunList(ByteView input)
{
    return Accepts([&] {
        for (const xstring& path : ReadListFile(ScratchFile(input)))
            Expect(IsAbsolutePath(path) && !path.contains(u'\0'), "a listed path is whole");
    });
}

Seeds ListSeeds()
{
    return {ContentsOf(WriteListFile(u"list", {u"/a/b", xstring::from_native("/caf\xE9")}, u"/target"))};
}

} // namespace

Targets QueueTargets()
{
    return {{"shred_queue", RunQueue, QueueSeeds}, {"list_file", RunList, ListSeeds}};
}

} // namespace fuzz
