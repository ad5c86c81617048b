#pragma once
// Opening a file that is to be read: only a regular file (a pipe or a device is refused at
// once, never waited on), with a reason naming it when it cannot be.
#include <cstdint>
#include <filesystem>
#include <string>

#include "data/result.h"

namespace dorvath {

struct OpenedFile {
    int fd = -1;  // the caller's to close
    uint64_t size = 0;
};
Result<OpenedFile> OpenRegularFile(const std::filesystem::path& path);

// The whole file, refused past maxBytes; or, with `startOnly`, its first maxBytes.
Result<std::string> ReadRegularFile(const std::filesystem::path& path, uint64_t maxBytes,
                                    bool startOnly = false);

}  // namespace dorvath
