#include "win32/services/Registry.h"

#include <windows.h>

#include "win32/Handle.h"
#include "win32/services/Files.h"

namespace quarvel::win32 {

namespace {

HKEY RootKey(RegistryRoot root) { return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

}  // namespace

long Win32Registry::setRegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                                      const std::string& data) {
    HKEY opened = nullptr;
    DWORD disposition = 0;
    char noClass[] = "";
    LONG result = RegCreateKeyExA(RootKey(root), key.c_str(), 0, noClass, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                  nullptr, &opened, &disposition);
    if (result != ERROR_SUCCESS) return result;
    KeyHandle handle(opened);
    // The stored length counts the terminating zero, as REG_SZ readers expect.
    result = RegSetValueExA(handle.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                            static_cast<DWORD>(data.size() + 1));
    LONG closed = RegCloseKey(handle.release());
    return result != ERROR_SUCCESS ? result : closed;
}

std::optional<RegistryValue> Win32Registry::queryRegistryValue(RegistryRoot root, const std::string& key,
                                                               const std::string& name, RegistryView view) {
    // Read access is all a query needs; asking for more fails for every
    // user who is not an administrator. The 64-bit view is asked for only
    // under WOW64: Windows 2000 refuses the flag.
    REGSAM access = KEY_QUERY_VALUE;
    if (view == RegistryView::System && ProcessRunsUnderWow64()) access |= KEY_WOW64_64KEY;
    HKEY opened = nullptr;
    if (RegOpenKeyExA(RootKey(root), key.c_str(), 0, access, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    KeyHandle keyHandle(opened);
    char buffer[1024] = {};
    DWORD type = 0, size = sizeof buffer;
    if (RegQueryValueExA(keyHandle.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return RegistryValue{type, std::string(buffer, size)};
}

}  // namespace quarvel::win32
