#include "win32/services/Files.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>

#include "win32/AnsiText.h"
#include "win32/Handle.h"

namespace quarvel::win32 {

namespace {

bool WriteAll(HANDLE file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

std::string FullPathOf(const std::string& name) {
    DWORD needed = GetFullPathNameA(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::string full(needed, '\0');
    DWORD length = GetFullPathNameA(name.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return {};
    full.resize(length);
    return full;
}

// A file that another program holds open cannot be replaced: Windows says
// so as a sharing or lock violation, or, when the reader lets others delete
// it, as access denied, which is all Wine ever says. A scanner, an indexer or
// a program watching the folder lets go within moments, so the move is tried
// again for about a second. Access denied is waited out only for a target
// that may be written: the unfinished file beside it was made, so the folder
// is open to the user, and a read-only target fails at once.
constexpr int kTries = 40;
constexpr DWORD kStepMs = 25;

bool MoveOver(const std::string& temporary, const std::string& target) {
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        DWORD error = GetLastError();
        bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
        if (error == ERROR_ACCESS_DENIED) {
            DWORD attributes = GetFileAttributesA(target.c_str());
            held = attributes != INVALID_FILE_ATTRIBUTES &&
                   (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
        }
        if (!held || attempt == kTries) {
            SetLastError(error);
            return false;
        }
        Sleep(kStepMs);
    }
}

// Writes a file that is not there yet, through a temporary beside it moved
// into place without replacing: a file of that name made meanwhile by anyone
// is kept, and this write fails.
bool WriteNew(const std::wstring& path, const std::string& bytes) {
    std::wstring temporary = path + L".new";
    {
        FileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        bool written = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
        file.reset();
        if (!written) {
            DeleteFileW(temporary.c_str());
            return false;
        }
    }
    if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

// A folder and a full name in it, in UTF-16 and the folder in ANSI as well,
// with the backslash between them.
struct NamedPlace {
    std::string folder;
    std::wstring wideFolder, name;
    std::wstring path() const { return wideFolder + name; }
};

std::optional<NamedPlace> PlaceOf(const std::string& folder, const std::string& fullName) {
    std::optional<std::wstring> wideFolder = Widened(folder);
    std::optional<std::wstring> name = Widened(fullName, CP_UTF8);
    if (folder.empty() || !wideFolder || !name || name->empty()) return std::nullopt;
    NamedPlace place{folder, *wideFolder, *name};
    if (place.folder.back() != '\\') {
        place.folder += '\\';
        place.wideFolder += L'\\';
    }
    return place;
}

// Whether a new file moved over the name would cut the file off from its
// other names: hard links, as a package manager keeps a program's state in
// a folder of its own and links it into each version's, or a symbolic link.
bool HasOtherNames(const std::string& full) {
    DWORD attributes = GetFileAttributesA(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
    FileHandle file(CreateFileA(full.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    return file && GetFileInformationByHandle(file.get(), &info) && info.nNumberOfLinks > 1;
}

enum class InPlace { Written, NotOpened, Torn };

// The bytes written into the file itself, which every name of it then
// shows. Held open by another program, it is tried again as MoveOver does.
InPlace WriteInPlace(const std::string& full, const std::string& bytes) {
    for (int attempt = 1;; ++attempt) {
        FileHandle file(CreateFileA(full.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
        if (file)
            return WriteAll(file.get(), bytes) && SetEndOfFile(file.get()) && FlushFileBuffers(file.get())
                       ? InPlace::Written
                       : InPlace::Torn;
        DWORD error = GetLastError();
        bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
        if (!held || attempt == kTries) return InPlace::NotOpened;
        Sleep(kStepMs);
    }
}

}  // namespace

FileRead Win32Files::readFile(const std::string& name) {
    FileHandle file(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        DWORD error = GetLastError();
        bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return {missing ? FileRead::Missing : FileRead::Failed, {}};
    }
    FileRead result{FileRead::Ok, {}};
    LARGE_INTEGER size;
    if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0)
        result.bytes.reserve(static_cast<size_t>(size.QuadPart));
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return {FileRead::Failed, {}};
        if (got == 0) break;
        result.bytes.append(buffer.data(), got);
    }
    return result;
}

bool Win32Files::writeFile(const std::string& name, const std::string& bytes) {
    // Written beside the target and moved over it, so that a reader (or a
    // crash) never meets half a file.
    std::string full = FullPathOf(name);
    if (full.empty()) return false;
    std::string temporary = UnfinishedWriteName(full);
    {
        FileHandle file(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        bool written = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
        file.reset();
        if (!written) {
            DeleteFileA(temporary.c_str());
            return false;
        }
    }
    if (!HasOtherNames(full)) {
        if (MoveOver(temporary, full)) return true;
        DeleteFileA(temporary.c_str());
        return false;
    }
    // Named a journal only once it is whole: from then on a crash in the
    // middle of the write below is finished at the next start.
    std::string journal = JournalName(full);
    if (!MoveFileExA(temporary.c_str(), journal.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    switch (WriteInPlace(full, bytes)) {
        case InPlace::Written:
            DeleteFileA(journal.c_str());
            return true;
        case InPlace::NotOpened:
            DeleteFileA(journal.c_str());
            return false;
        case InPlace::Torn:
            break;
    }
    return false;
}

bool Win32Files::finishWrite(const std::string& name) {
    std::string full = FullPathOf(name);
    if (full.empty()) return false;
    DeleteFileA(UnfinishedWriteName(full).c_str());
    std::string journal = JournalName(full);
    FileRead kept = readFile(journal);
    if (kept.status == FileRead::Missing) return true;
    if (kept.status != FileRead::Ok) return false;
    // With its names gone the journal's bytes are the file.
    if (GetFileAttributesA(full.c_str()) == INVALID_FILE_ATTRIBUTES) return MoveOver(journal, full);
    if (WriteInPlace(full, kept.bytes) != InPlace::Written) return false;
    DeleteFileA(journal.c_str());
    return true;
}

bool Win32Files::isOrdinaryFile(const std::string& name) {
    if (name.find_first_of("*?") != std::string::npos) return false;
    WIN32_FIND_DATAA found;
    FindHandle search(FindFirstFileA(name.c_str(), &found));
    if (!search) return false;
    // The search reads the folder's entry and follows no reparse point: a
    // zero-byte app execution alias, Windows 11's Paint among them, is a
    // file that starts its app.
    return (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

bool Win32Files::deleteFile(const std::string& name) { return DeleteFileA(name.c_str()) != 0; }

bool Win32Files::makeDirectory(const std::string& name) {
    if (CreateDirectoryA(name.c_str(), nullptr)) return true;
    DWORD attributes = GetFileAttributesA(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string Win32Files::programDirectory() {
    // Asked in UTF-16: the ANSI call would hand back question marks for a
    // folder named in letters of another code page, and every data file
    // would then be looked for in a folder that does not exist.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return {};
    return WholeAnsiPath(path.substr(0, slash)).value_or(std::string());
}

std::string Win32Files::systemDirectory() {
    char directory[MAX_PATH];
    UINT length = GetSystemDirectoryA(directory, sizeof directory);
    if (length == 0 || length >= sizeof directory) return {};
    return std::string(directory, length);
}

bool ProcessRunsUnderWow64() {
    using IsWow64 = BOOL(WINAPI*)(HANDLE, BOOL*);
    auto isWow64 = reinterpret_cast<IsWow64>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process")));
    BOOL wow64 = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

std::string Win32Files::windowsDirectory() {
    char directory[MAX_PATH];
    // The system's, not the private one a terminal server gives each user.
    UINT length = GetSystemWindowsDirectoryA(directory, sizeof directory);
    if (length == 0 || length >= sizeof directory) return {};
    return std::string(directory, length);
}

std::string Win32Files::currentDirectory() {
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return {};
    std::wstring dir(needed, L'\0');
    DWORD length = GetCurrentDirectoryW(needed, dir.data());
    if (length == 0 || length >= needed) return {};
    dir.resize(length);
    return AnsiPath(dir);
}

bool Win32Files::setCurrentDirectory(const std::string& path) {
    return SetCurrentDirectoryA(path.c_str()) != 0;
}

bool Win32Files::setDriveDirectory(char drive, const std::string& path) {
    // Each drive's remembered directory lives in the hidden variable "=D:",
    // which is where the system looks when it resolves "D:name".
    if (!std::isalpha(static_cast<unsigned char>(drive))) return false;
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    char variable[] = "=D:";
    variable[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
    return SetEnvironmentVariableA(variable, path.c_str()) != 0;
}

std::string Win32Files::findFileName(const std::string& pattern) {
    std::optional<std::wstring> wide = Widened(pattern, CP_ACP);
    if (!wide) return {};
    WIN32_FIND_DATAW found;
    FindHandle search(FindFirstFileExW(wide->c_str(), FindExInfoStandard, &found, FindExSearchNameMatch, nullptr, 0));
    if (!search) return {};
    return AnsiName(found).value_or(MarkedAnsi(found.cFileName));
}

std::string Win32Files::fullFileName(const std::string& path) {
    std::optional<std::wstring> wide = Widened(path);
    if (!wide) return {};
    DWORD needed = GetLongPathNameW(wide->c_str(), nullptr, 0);
    if (needed == 0) return {};
    std::wstring longPath(needed, L'\0');
    DWORD length = GetLongPathNameW(wide->c_str(), longPath.data(), needed);
    if (length == 0 || length >= needed) return {};
    longPath.resize(length);
    size_t slash = longPath.find_last_of(L"\\/");
    return Utf8Of(slash == std::wstring::npos ? longPath : longPath.substr(slash + 1));
}

NamedFile Win32Files::findByFullName(const std::string& folder, const std::string& fullName) {
    std::optional<NamedPlace> place = PlaceOf(folder, fullName);
    if (!place) return {FileRead::Failed, {}};
    std::wstring path = place->path();
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        std::optional<std::string> name = Narrowed(place->name);
        if (!name) name = ShortNameOf(path);
        if (!name) return {FileRead::Failed, {}};
        return {FileRead::Ok, place->folder + *name};
    }
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return {FileRead::Failed, {}};
    if (Narrowed(place->name)) return {FileRead::Missing, {}};
    // Where writeNewFile puts it on a volume that keeps no short names.
    std::string standIn = place->folder + MarkedAnsi(place->name, "_");
    if (GetFileAttributesA(standIn.c_str()) != INVALID_FILE_ATTRIBUTES) return {FileRead::Ok, standIn};
    error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return {FileRead::Failed, {}};
    return {FileRead::Missing, {}};
}

std::optional<std::string> Win32Files::writeNewFile(const std::string& folder, const std::string& fullName,
                                                    const std::string& bytes) {
    std::optional<NamedPlace> place = PlaceOf(folder, fullName);
    if (!place) return std::nullopt;
    std::wstring path = place->path();
    if (std::optional<std::string> name = Narrowed(place->name)) {
        if (!WriteNew(path, bytes)) return std::nullopt;
        return place->folder + *name;
    }
    if (!WriteNew(path, bytes)) return std::nullopt;
    if (std::optional<std::string> shortName = ShortNameOf(path)) return place->folder + *shortName;
    // No short name to reach it by (short names turned off for the volume,
    // as many are): the desk could never open the file, so it goes by what
    // the code page holds of its name instead.
    DeleteFileW(path.c_str());
    std::string standIn = place->folder + MarkedAnsi(place->name, "_");
    std::optional<std::wstring> wideStandIn = Widened(standIn);
    if (!wideStandIn || !WriteNew(*wideStandIn, bytes)) return std::nullopt;
    return standIn;
}

}  // namespace quarvel::win32
