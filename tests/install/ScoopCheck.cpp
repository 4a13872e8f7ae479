// What the Scoop story under Wine (scoop.sh) needs of Windows itself:
//   scoopcheck hardlink NEW EXISTING   NEW becomes another name of EXISTING
//   scoopcheck junction LINK TARGET    LINK becomes a junction to the folder TARGET
//   scoopcheck desk DIR SLOT [PROGRAM] starts DIR\quarvel.exe in DIR, says
//                                      how it started and what slot SLOT
//                                      holds, after PROGRAM is dropped onto it
// It prints "name value" lines; the exit status is 0, 1 when Windows refused
// or the desk did not do its part, 2 on wrong use.

#include <windows.h>
#include <winioctl.h>

#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Driver.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

int Usage() {
    std::fputs("usage: scoopcheck hardlink NEW EXISTING | junction LINK TARGET | desk DIR SLOT [PROGRAM]\n", stderr);
    return 2;
}

int Failed(const char* what) {
    std::printf("failed %s %lu\n", what, GetLastError());
    return 1;
}

int HardLink(const std::wstring& name, const std::wstring& existing) {
    if (!CreateHardLinkW(name.c_str(), existing.c_str(), nullptr)) return Failed("CreateHardLinkW");
    std::puts("linked hard");
    return 0;
}

// The mount-point record a junction is, as mklink /J writes it: the
// target's NT path, then the name the shell shows. The user-mode headers
// leave the record's layout to the driver kit.
struct MountPointRecord {
    DWORD ReparseTag;
    WORD ReparseDataLength;
    WORD Reserved;
    WORD SubstituteNameOffset;
    WORD SubstituteNameLength;
    WORD PrintNameOffset;
    WORD PrintNameLength;
    wchar_t PathBuffer[1];
};

int Junction(const std::wstring& link, const std::wstring& target) {
    wchar_t full[MAX_PATH];
    DWORD n = GetFullPathNameW(target.c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH) return Failed("GetFullPathNameW");
    const std::wstring print = full;
    const std::wstring substitute = L"\\??\\" + print;
    const size_t pathBytes = (substitute.size() + 1 + print.size() + 1) * sizeof(wchar_t);
    const size_t header = offsetof(MountPointRecord, PathBuffer);
    std::vector<char> record(header + pathBytes, 0);
    auto* data = reinterpret_cast<MountPointRecord*>(record.data());
    data->ReparseTag = IO_REPARSE_TAG_MOUNT_POINT;
    data->ReparseDataLength = static_cast<WORD>(record.size() - offsetof(MountPointRecord, SubstituteNameOffset));
    data->SubstituteNameOffset = 0;
    data->SubstituteNameLength = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    data->PrintNameOffset = static_cast<WORD>((substitute.size() + 1) * sizeof(wchar_t));
    data->PrintNameLength = static_cast<WORD>(print.size() * sizeof(wchar_t));
    memcpy(data->PathBuffer, substitute.c_str(), substitute.size() * sizeof(wchar_t));
    memcpy(data->PathBuffer + substitute.size() + 1, print.c_str(), print.size() * sizeof(wchar_t));

    if (!CreateDirectoryW(link.c_str(), nullptr)) return Failed("CreateDirectoryW");
    HANDLE folder = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        RemoveDirectoryW(link.c_str());
        return Failed("CreateFileW");
    }
    DWORD ignored = 0;
    BOOL set = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, record.data(), static_cast<DWORD>(record.size()),
                               nullptr, 0, &ignored, nullptr);
    DWORD error = GetLastError();
    CloseHandle(folder);
    if (!set) {
        RemoveDirectoryW(link.c_str());
        SetLastError(error);
        return Failed("FSCTL_SET_REPARSE_POINT");
    }
    std::puts("linked junction");
    return 0;
}

int Desk(const std::string& dir, int slot, const std::string& program) {
    Process desk = StartDeskProcess(dir + "\\quarvel.exe", dir);
    if (!desk.running()) return Failed("CreateProcess");
    HWND form = WaitForWindow(desk.id(), "QuarvelForm", "Quar-vel", 30s);
    if (!form) {
        std::puts("start no-desk-window");
        return 1;
    }
    HWND search = nullptr;
    WaitUntil(
        [&] {
            search = WaitForWindow(desk.id(), "QuarvelForm", "Application Search", 0ms);
            return search || AwaitStartUp(0ms);
        },
        30s);
    if (search) {
        std::puts("start first-run");
        return 0;
    }
    std::puts("start normal");
    if (!ShowFromTray(form, 10s)) {
        std::puts("shown no");
        return 1;
    }
    const std::string before = SlotName(form, slot).value_or("(none)");
    std::printf("slot %d %s\n", slot, before.c_str());
    if (program.empty()) return 0;
    PostedDrop drop(form, [&] {
        POINT at = SlotCentre(form, slot);
        ScreenToClient(form, &at);
        return at;
    }(), std::vector<std::string>{program});
    if (!drop.posted()) return Failed("WM_DROPFILES");
    std::string after = before;
    WaitUntil([&] { return (after = SlotName(form, slot).value_or("(none)")) != before; }, 10s);
    std::printf("dropped %d %s\n", slot, after.c_str());
    return after != before ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return Usage();
    const std::wstring command = argv[1];
    if (command == L"hardlink" && argc == 4) return HardLink(argv[2], argv[3]);
    if (command == L"junction" && argc == 4) return Junction(argv[2], argv[3]);
    if (command == L"desk" && (argc == 4 || argc == 5))
        return Desk(Narrow(argv[2]), _wtoi(argv[3]), argc == 5 ? Narrow(argv[4]) : std::string());
    return Usage();
}
