// The probe: a program to put in a slot. Each start appends one record of how
// it was started to its log, then it shows a small window until it is closed.
//
// The log is the file named by QUARVEL_PROBE_LOG, or probe.log next to the
// program. A record is four lines and a blank one, all CRLF:
//   cmdline=<the command line as the program received it>
//   cwd=<the current directory>
//   show=<the show command: STARTUPINFO's wShowWindow, or SW_SHOWDEFAULT (10)
//         when the starter gave none>
//   errormode=<the error mode it started with, in decimal: what its starter
//              passed on, unless the starter asked for the default>

#include <windows.h>

#include <string>

namespace {

const char kTitle[] = "Quarvel Probe";
const char kClass[] = "QuarvelProbe";

std::string LogPath() {
    char buf[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("QUARVEL_PROBE_LOG", buf, sizeof buf);
    if (n > 0 && n < sizeof buf) return std::string(buf, n);
    n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    std::string path(buf, n);
    return path.substr(0, path.find_last_of('\\') + 1) + "probe.log";
}

int ShowCommand() {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    GetStartupInfoA(&si);
    return (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : SW_SHOWDEFAULT;
}

void Record(int show) {
    char cwd[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof cwd, cwd);
    std::string record = std::string("cmdline=") + GetCommandLineA() + "\r\n" +
                         "cwd=" + cwd + "\r\n" +
                         "show=" + std::to_string(show) + "\r\n" +
                         "errormode=" + std::to_string(GetErrorMode()) + "\r\n\r\n";
    // Opened for appending only, so two probes started together still leave
    // two whole records.
    HANDLE file = CreateFileA(LogPath().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    int show = ShowCommand();
    Record(show);

    WNDCLASSA wc{};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClass;
    if (!RegisterClassA(&wc)) return 1;
    HWND hwnd = CreateWindowA(kClass, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 240, 120,
                              nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    ShowWindow(hwnd, show);

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
