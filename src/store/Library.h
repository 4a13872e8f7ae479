#pragma once
// softrcgn.txt, the Application Library: 200 records of two lines each, the
// end of a program's path and the name it is shown under.

#include <array>
#include <string>
#include <string_view>

#include "store/DataFiles.h"

namespace quarvel {

inline constexpr const char* kLibraryFile = "softrcgn.txt";
inline constexpr int kLibraryRecords = 200;
// "Add Software" fills no record past this one; the last two stay as shipped.
inline constexpr int kLibraryFillable = 198;

struct LibraryRecord {
    std::string tail;  // "\ZYLOPH PRO\ZYLOPH.EXE": empty for a free record
    std::string name;  // "Zyloph Pro v3.30"
    bool free() const { return tail.empty(); }
    bool operator==(const LibraryRecord&) const = default;
};

class Library {
public:
    // Lines missing at the end of a short file leave their records free.
    static Library Parse(std::string_view bytes);
    // All 200 records, 400 lines.
    std::string Serialize() const;

    const LibraryRecord& operator[](int record) const { return records_.at(record - 1); }
    LibraryRecord& operator[](int record) { return records_.at(record - 1); }

    bool full() const { return !(*this)[kLibraryFillable].free(); }
    // The first free record, counting from 1; 0 when there is none.
    int firstFree() const;

private:
    std::array<LibraryRecord, kLibraryRecords> records_{};
};

Loaded<Library> ReadLibrary(Files& files, const std::string& installDir);
bool WriteLibrary(Files& files, const std::string& installDir, const Library& library);

}  // namespace quarvel
