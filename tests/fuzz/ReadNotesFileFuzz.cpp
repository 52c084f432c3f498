// Feeds arbitrary bytes to the notes file reader through a real file, as the import reads it.
#include "analyser/AnalyserJson.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One scratch file for the whole run, removed at exit.
class ScratchFile {
public:
    ScratchFile() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/notes-fuzz-XXXXXX";
        m_fd = ::mkstemp(pattern.data());
        if (m_fd >= 0)
            m_path = pattern;
    }
    ~ScratchFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
            ::unlink(m_path.c_str());
        }
    }
    bool Write(const uint8_t* data, size_t size) {
        if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0)
            return false;
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    QString Path() const { return QString::fromLocal8Bit(m_path.c_str()); }

private:
    int m_fd = -1;
    std::string m_path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScratchFile file;
    if (!file.Write(data, size))
        return 0;
    std::vector<k220::Note> notes;
    int32_t status = -1;
    const bool read = k220::ReadNotesFile(status, file.Path(), notes);
    // A failed read appends nothing and says why.
    if (!read && (!notes.empty() || (status != k220::NotesUnreadable && status != k220::NotesUnparsable)))
        std::abort();
    if (read && status != k220::NotesRead)
        std::abort();
    return 0;
}
