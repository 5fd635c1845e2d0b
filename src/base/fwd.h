#pragma once

/// The base library.
namespace dori {
class xstring;
class xstring_nocase;
struct Guid;
} // namespace dori

/// The product, which uses the base library's names as its own.
namespace velkarn {
using namespace dori;
}
