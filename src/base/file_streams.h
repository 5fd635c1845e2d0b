#pragma once

#include "base/xstring.h"

#include <vector>

/// A file's named streams are its extended attributes in the "user." namespace, named without that prefix.
namespace dori {

bool VolumeHasStreams(const xstring& path);
/// Sorted.
std::vector<xstring> ListStreams(const xstring& path);
std::vector<xstring> ListStreamsOfHandle(int descriptor);
void RemoveStream(const xstring& path, const xstring& name);

} // namespace dori
