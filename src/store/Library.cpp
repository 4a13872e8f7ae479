#include "store/Library.h"

#include "platform/Files.h"

namespace quarvel {

Library Library::Parse(std::string_view bytes) {
    Library library;
    size_t pos = 0;
    std::string_view line;
    for (auto& record : library.records_) {
        if (!NextLine(bytes, pos, line)) break;
        record.tail = std::string(line);
        if (!NextLine(bytes, pos, line)) break;
        record.name = std::string(line);
    }
    return library;
}

std::string Library::Serialize() const {
    std::string out;
    for (const auto& record : records_) {
        out += record.tail;
        out += "\r\n";
        out += record.name;
        out += "\r\n";
    }
    return out;
}

int Library::firstFree() const {
    for (int n = 1; n <= kLibraryRecords; ++n)
        if ((*this)[n].free()) return n;
    return 0;
}

Loaded<Library> ReadLibrary(Files& files, const std::string& installDir) {
    return ReadDataFile(files, installDir + kLibraryFile, Library{}, Library::Parse);
}

bool WriteLibrary(Files& files, const std::string& installDir, const Library& library) {
    return files.writeFile(installDir + kLibraryFile, library.Serialize());
}

}  // namespace quarvel
