// Feeds arbitrary bytes to the notes file reader through a real file, as the import reads it.
#include "analyser/AnalyserJson.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::WriteInput(QStringLiteral("notes.txt"), data, size);
    std::vector<k220::Note> notes;
    int32_t status = -1;
    const bool read = k220::ReadNotesFile(status, path, notes);
    // A failed read appends nothing and says why.
    if (!read && (!notes.empty() || (status != k220::NotesUnreadable && status != k220::NotesUnparsable)))
        fuzz::Fail("a failed notes read appended notes or gave no reason");
    if (read && status != k220::NotesRead)
        fuzz::Fail("a notes read that succeeded gave another status");
    return 0;
}
