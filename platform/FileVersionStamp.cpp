/*
 * Finds the version section of an ELF file by walking its headers: the file header leads to the
 * section table, the table to the section names, and the matching name to the 16-byte stamp.
 * Counts and sizes are checked before they size a buffer. A false result leaves the caller's
 * numbers untouched.
 */
#include "platform/FileVersionStamp.h"

#include <QFile>

#include <elf.h>

#include <bit>
#include <cstring>
#include <vector>

namespace platform {

namespace {

bool ReadAt(QFile& file, quint64 offset, void* out, qint64 size) {
    return file.seek(static_cast<qint64>(offset)) && file.read(static_cast<char*>(out), size) == size;
}

} // namespace

bool ReadFileVersionStamp(const QString& path, uint16_t numbers[4]) {
    static_assert(std::endian::native == std::endian::little, "the ELF fields are read as they lie");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Elf64_Ehdr header{};
    if (!ReadAt(file, 0, &header, sizeof(header)) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_shoff == 0 || header.e_shentsize != sizeof(Elf64_Shdr))
        return false;

    // Very many sections move the count and the name-table index into section 0.
    Elf64_Shdr first{};
    if (!ReadAt(file, header.e_shoff, &first, sizeof(first)))
        return false;
    // With 65300 sections, for example, e_shnum is 0 and section 0's sh_size holds 65300.
    const quint64 count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
    const quint32 namesIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx : first.sh_link;
    // The cap keeps the table at 4 MB at most, 65536 entries of 64 bytes.
    if (count == 0 || count > 65536 || namesIndex >= count)
        return false;

    std::vector<Elf64_Shdr> sections(count);
    if (!ReadAt(file, header.e_shoff, sections.data(), static_cast<qint64>(count * sizeof(Elf64_Shdr))))
        return false;
    const Elf64_Shdr& namesSection = sections[namesIndex];
    if (namesSection.sh_size == 0 || namesSection.sh_size > (1u << 24))
        return false;
    // The extra zero byte ends the last name, so strcmp stays inside the buffer.
    std::vector<char> names(namesSection.sh_size + 1, '\0');
    if (!ReadAt(file, namesSection.sh_offset, names.data(), static_cast<qint64>(namesSection.sh_size)))
        return false;

    for (const Elf64_Shdr& section : sections) {
        if (section.sh_name >= namesSection.sh_size ||
            std::strcmp(names.data() + section.sh_name, ORVEX_FILE_VERSION_SECTION) != 0)
            continue;
        FileVersionStamp stamp{};
        // The first section of that name decides: a NOBITS section has no bytes in the file, and a
        // bad section is not skipped in favour of a later one.
        if (section.sh_type == SHT_NOBITS || section.sh_size < sizeof(stamp) ||
            !ReadAt(file, section.sh_offset, &stamp, sizeof(stamp)) ||
            std::memcmp(stamp.magic, "ORVXFVER", sizeof(stamp.magic)) != 0)
            return false;
        std::memcpy(numbers, stamp.numbers, sizeof(stamp.numbers));
        return true;
    }
    return false;
}

} // namespace platform
