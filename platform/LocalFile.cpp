#include "platform/LocalFile.h"

#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform {

bool IsPromptLocalFile(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    // ext2/3/4, XFS, Btrfs, F2FS, ZFS, tmpfs, overlay (over a local disk in containers).
    static constexpr std::array<uint32_t, 7> kLocal{0xEF53u,     0x58465342u, 0x9123683Eu, 0xF2F52010u,
                                                    0x2FC12FC1u, 0x01021994u, 0x794C7630u};
    const auto type = uint32_t(fs.f_type);
    return std::find(kLocal.begin(), kLocal.end(), type) != kLocal.end();
}

} // namespace platform
