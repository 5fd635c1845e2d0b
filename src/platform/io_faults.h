#pragma once

#include "platform/result.h"

#include <atomic>
#include <cstdint>
#include <functional>

/// Lets a test watch, fail or stop the calls of platform/file_io.h, on all threads. One hook or fault at a
/// time.
namespace platform {

/// Kinds of call; they combine with `|`.
enum class Io : unsigned {
    Open = 1 << 0,   ///< Of an existing file or folder.
    Create = 1 << 1, ///< An open that may create or empty a file; a new folder or link.
    Read = 1 << 2,
    Write = 1 << 3,
    Truncate = 1 << 4,
    Sync = 1 << 5,
    Rename = 1 << 6,
    Remove = 1 << 7,
    SetAttributes = 1 << 8,
    Query = 1 << 9, ///< Status, listings, link targets, holes, space.

    Changes = Create | Write | Truncate | Sync | Rename | Remove | SetAttributes,
    Any = Changes | Open | Read | Query,
};

constexpr Io operator|(Io left, Io right)
{
    return static_cast<Io>(static_cast<unsigned>(left) | static_cast<unsigned>(right));
}

/// While it lives, `before` runs ahead of every call and returns the errno to fail it with, or 0. It runs on
/// one thread at a time, and its own file calls are not hooked.
class IoHook {
public:
    explicit IoHook(std::function<int(Io)> before);
    ~IoHook();
    IoHook(const IoHook&) = delete;
    IoHook& operator=(const IoHook&) = delete;

private:
    std::function<int(Io)> before_;
};

enum class FaultEffect {
    FailOnce,
    FailFromThenOn,
    Kill, ///< SIGKILL before the call is made; arm it in a forked child.
};

/// Strikes the n-th call of the given kinds, counted from 1. Raise n until fired() stays false to try them
/// all.
class IoFault {
public:
    IoFault(Io kinds, std::uint64_t nth, FaultEffect effect = FaultEffect::FailOnce, int error = EIO);

    std::uint64_t calls() const { return calls_; }
    bool fired() const { return calls_ >= nth_; }

private:
    const std::uint64_t nth_;
    std::atomic<std::uint64_t> calls_ = 0;
    IoHook hook_;
};

/// While it lives, CreateUnnamedFile fails with EOPNOTSUPP, as on file systems that cannot make such files
/// (FAT, exFAT, NFS, most FUSE) or where /proc is missing.
class NoUnnamedFiles {
public:
    NoUnnamedFiles();
    ~NoUnnamedFiles();
    NoUnnamedFiles(const NoUnnamedFiles&) = delete;
    NoUnnamedFiles& operator=(const NoUnnamedFiles&) = delete;
};

bool UnnamedFilesWithheld();

/// What the file layer asks before each call. Costs one load when nothing is armed.
Result<> PermitIo(Io kind);

} // namespace platform
