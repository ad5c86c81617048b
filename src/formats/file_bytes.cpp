#include "formats/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "data/c_format.h"

namespace dorvath {

Result<OpenedFile> OpenRegularFile(const std::filesystem::path& path) {
    using R = Result<OpenedFile>;
    // Non-blocking, so that a pipe or a device is refused at once instead of waiting for
    // a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        return R::failure(CFormat("cannot open %s: %s", path.string(), std::strerror(err)));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return R::failure(CFormat("cannot read %s: not a regular file", path.string()));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return R::success({fd, static_cast<uint64_t>(st.st_size)});
}

Result<std::string> ReadRegularFile(const std::filesystem::path& path, uint64_t maxBytes,
                                    bool startOnly) {
    using R = Result<std::string>;
    const Result<OpenedFile> f = OpenRegularFile(path);
    if (!f) return R::failure(f.reason);
    if (f->size > maxBytes && !startOnly) {
        ::close(f->fd);
        return R::failure(CFormat("%s is larger than %u MB", path.string(), maxBytes >> 20));
    }
    std::string bytes(static_cast<size_t>(std::min(f->size, maxBytes)), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(f->fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : 0;
            ::close(f->fd);
            return R::failure(CFormat("cannot read %s: %s", path.string(),
                                      err ? std::strerror(err) : "it ended early"));
        }
        got += static_cast<size_t>(n);
    }
    ::close(f->fd);
    return R::success(std::move(bytes));
}

}  // namespace dorvath
