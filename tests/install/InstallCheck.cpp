// Reads back what an install leaves in Windows, for run.sh to compare:
//   installcheck version FILE          the version record, fixed and text
//   installcheck manifest FILE         what the embedded manifest asks for
//   installcheck shortcut LINK         a shortcut's target and working directory
//   installcheck reg ROOT KEY [VALUE]  a text value (or only whether the key is there)
//   installcheck window TITLE SECONDS  waits for a top-level window titled so
// Each prints "name value" lines; the exit status is 0, 1 when the thing
// asked about is not there, 2 on wrong use.

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

int Usage() {
    std::fputs("usage: installcheck version FILE | manifest FILE | shortcut LINK | reg HKLM|HKCU KEY [VALUE]"
               " | window TITLE SECONDS\n",
               stderr);
    return 2;
}

void Print(const char* name, const std::string& value) { std::printf("%s %s\n", name, value.c_str()); }

std::string FourPart(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." + std::to_string(HIWORD(low)) +
           "." + std::to_string(LOWORD(low));
}

int Version(const char* file) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    if (size == 0) return 1;
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(file, 0, size, data.data())) return 1;

    void* block = nullptr;
    UINT length = 0;
    if (VerQueryValueA(data.data(), "\\", &block, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        auto* fixed = static_cast<VS_FIXEDFILEINFO*>(block);
        Print("fixed-file", FourPart(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
        Print("fixed-product", FourPart(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
    }
    // The texts live under the first language and code page the record names.
    struct Translation {
        WORD language, codePage;
    };
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &block, &length) || length < sizeof(Translation))
        return 0;
    auto* translation = static_cast<Translation*>(block);
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\", translation->language,
                  translation->codePage);
    for (const char* name : {"FileVersion", "ProductVersion", "ProductName"}) {
        std::string path = std::string(prefix) + name;
        if (VerQueryValueA(data.data(), path.c_str(), &block, &length) && length > 0)
            Print(name, static_cast<const char*>(block));
    }
    return 0;
}

// The value of attribute `name` in the element that starts at `at`.
std::optional<std::string> Attribute(const std::string& xml, size_t at, const std::string& name) {
    size_t end = xml.find('>', at);
    size_t found = xml.find(" " + name + "=", at);
    if (found == std::string::npos || found > end) return std::nullopt;
    size_t open = found + name.size() + 2;
    char quote = xml[open];
    size_t close = xml.find(quote, open + 1);
    if (close == std::string::npos) return std::nullopt;
    return xml.substr(open + 1, close - open - 1);
}

int Manifest(const char* file) {
    HMODULE module = LoadLibraryExA(file, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return 1;
    std::string xml;
    if (HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
        if (HGLOBAL loaded = LoadResource(module, resource))
            xml.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, resource));
    }
    FreeLibrary(module);
    if (xml.empty()) return 1;

    // The first identity is the program's own; the one of common controls
    // is among its dependencies.
    for (size_t at = xml.find("<assemblyIdentity"); at != std::string::npos;
         at = xml.find("<assemblyIdentity", at + 1)) {
        if (Attribute(xml, at, "name") == "Microsoft.Windows.Common-Controls")
            Print("common-controls", Attribute(xml, at, "version").value_or("?"));
        else if (at == xml.find("<assemblyIdentity"))
            Print("identity", Attribute(xml, at, "version").value_or("?"));
    }
    for (size_t at = xml.find("<requestedExecutionLevel"); at != std::string::npos;
         at = xml.find("<requestedExecutionLevel", at + 1))
        Print("execution-level", Attribute(xml, at, "level").value_or("?"));
    // <dpiAware> for Windows before 10 1607, <dpiAwareness> for those after,
    // which begins with the other's name.
    for (const auto& [element, name] : {std::pair{"<dpiAware", "dpi-aware"}, {"<dpiAwareness", "dpi-awareness"}}) {
        const std::string tag = element;
        for (size_t at = xml.find(tag); at != std::string::npos; at = xml.find(tag, at + 1)) {
            size_t open = xml.find('>', at);
            if (open == std::string::npos || (xml[at + tag.size()] != '>' && xml[at + tag.size()] != ' ')) continue;
            size_t close = xml.find('<', open);
            if (close != std::string::npos) Print(name, xml.substr(open + 1, close - open - 1));
        }
    }
    return 0;
}

int Shortcut(const char* link) {
    if (FAILED(CoInitialize(nullptr))) return 2;
    int status = 1;
    IShellLinkA* shell = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&shell)))) {
        IPersistFile* persist = nullptr;
        if (SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
            wchar_t wide[MAX_PATH];
            MultiByteToWideChar(CP_ACP, 0, link, -1, wide, MAX_PATH);
            if (SUCCEEDED(persist->Load(wide, STGM_READ))) {
                char text[MAX_PATH] = "";
                shell->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
                Print("target", text);
                text[0] = 0;
                shell->GetWorkingDirectory(text, MAX_PATH);
                Print("workdir", text);
                status = 0;
            }
            persist->Release();
        }
        shell->Release();
    }
    CoUninitialize();
    return status;
}

int Registry(const char* rootName, const char* key, const char* value) {
    HKEY root;
    if (std::string(rootName) == "HKLM")
        root = HKEY_LOCAL_MACHINE;
    else if (std::string(rootName) == "HKCU")
        root = HKEY_CURRENT_USER;
    else
        return Usage();
    HKEY opened;
    if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return 1;
    int status = 0;
    if (!value) {
        Print("key", key);
    } else {
        char data[2048];
        DWORD type = 0, size = sizeof data - 1;
        if (RegQueryValueExA(opened, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS ||
            type != REG_SZ) {
            status = 1;
        } else {
            data[size] = 0;
            Print("value", data);
        }
    }
    RegCloseKey(opened);
    return status;
}

int Window(const char* title, const char* seconds) {
    DWORD deadline = GetTickCount() + static_cast<DWORD>(std::atoi(seconds)) * 1000;
    do {
        if (HWND window = FindWindowA(nullptr, title); window && IsWindowVisible(window)) {
            Print("window", title);
            return 0;
        }
        Sleep(100);
    } while (static_cast<LONG>(deadline - GetTickCount()) > 0);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    std::string what = argv[1];
    if (what == "version" && argc == 3) return Version(argv[2]);
    if (what == "manifest" && argc == 3) return Manifest(argv[2]);
    if (what == "shortcut" && argc == 3) return Shortcut(argv[2]);
    if (what == "reg" && (argc == 4 || argc == 5)) return Registry(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    if (what == "window" && argc == 4) return Window(argv[2], argv[3]);
    return Usage();
}
