#include "platform/share_lock.h"

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

// Each claim has a range of offsets far beyond the end of any file. An opener locks one byte in the range of
// each claim that it makes, then looks for others' locks in the ranges that oppose them. The byte is its own
// because a file that is open only for writing can take nothing but exclusive locks.
enum Claim { kReads, kWrites, kBarsReaders, kBarsWriters, kClaimCount };

constexpr off_t kFirstRange = off_t{1} << 62;
constexpr off_t kRangeSize = off_t{1} << 56;

off_t OwnByte()
{
    static std::atomic<std::uint32_t> counter = 0;
    return off_t{getpid()} << 32 | counter++;
}

bool SetLock(int file, short type, off_t start, off_t length)
{
    struct flock lock = {.l_type = type, .l_whence = SEEK_SET, .l_start = start, .l_len = length};
    return fcntl(file, F_OFD_SETLK, &lock) == 0;
}

bool ClaimedByOthers(int file, Claim claim)
{
    struct flock lock = {.l_type = F_WRLCK,
                         .l_whence = SEEK_SET,
                         .l_start = kFirstRange + claim * kRangeSize,
                         .l_len = kRangeSize};
    // A lock that starts lower is another program's, on the whole file.
    return fcntl(file, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK && lock.l_start >= kFirstRange;
}

} // namespace

Result<> LockShare(int file, Access access, Share share)
{
    if (access == Access::None || access == Access::Attributes)
        return {};

    const bool claims[kClaimCount] = {access != Access::Write, access != Access::Read, share == Share::None,
                                      share != Share::ReadWrite};
    constexpr Claim kOpposite[kClaimCount] = {kBarsReaders, kBarsWriters, kReads, kWrites};

    // Other programs know nothing of the ranges, but they do know flock. Only an exclusive opener keeps it,
    // and it comes first, because network file systems turn it into a lock on all bytes, the ranges included.
    if (share == Share::None || (share == Share::Read && claims[kWrites])) {
        if (flock(file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            return Failure{kShareConflict};
        if (share != Share::None)
            flock(file, LOCK_UN);
    }

    const short type = access == Access::Read ? F_RDLCK : F_WRLCK;
    const off_t own_byte = OwnByte();
    bool clash = false;
    for (int claim = 0; claim < kClaimCount; ++claim)
        if (claims[claim] && !SetLock(file, type, kFirstRange + claim * kRangeSize + own_byte, 1))
            clash |= share != Share::ReadWrite && (errno == EAGAIN || errno == EACCES);
    for (int claim = 0; claim < kClaimCount; ++claim)
        clash |= claims[claim] && ClaimedByOthers(file, kOpposite[claim]);

    if (!clash)
        return {};
    UnlockShare(file);
    return Failure{kShareConflict};
}

void UnlockShare(int file)
{
    SetLock(file, F_UNLCK, kFirstRange, kClaimCount * kRangeSize);
    flock(file, LOCK_UN);
}

} // namespace platform
