// Rewrites the slot table of paths in its current directory, over and over,
// through the desk's own write path, until it is killed:
//   tablewriter.exe OLD NEW EVENT
// or, as the desk's start does, finishes what a killed write left:
//   tablewriter.exe --finish
// OLD and NEW are two versions of the table, read once; the table is written
// as NEW, OLD, NEW, ... The named event EVENT is set just before the first
// write, so that whoever kills the program knows its writing has begun.
// Ends with 2 when a version does not come back from the desk's own reading
// and writing as it was given, and with 3 when a write fails.

#include <windows.h>

#include <cstdlib>
#include <string>

#include "store/DataFiles.h"
#include "win32/render/Renderer.h"
#include "win32/services/Services.h"

namespace {

// A version as the desk reads it, when it writes back exactly as given.
bool ReadVersion(quarvel::Files& files, const char* file, quarvel::SlotTable& table) {
    quarvel::FileRead read = files.readFile(file);
    if (read.status != quarvel::FileRead::Ok) return false;
    table = quarvel::SlotTable::Parse(read.bytes);
    return table.Serialize() == read.bytes;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc != 4 && __argc != 2) return 1;
    quarvel::win32::Renderer renderer;
    quarvel::win32::Win32Services services(renderer);
    quarvel::Files& files = services.platform().files;
    if (__argc == 2) {
        if (std::string(__argv[1]) != "--finish") return 1;
        quarvel::FinishCutOffWrites(files, files.currentDirectory() + "\\");
        return 0;
    }

    quarvel::SlotTable versions[2];
    if (!ReadVersion(files, __argv[1], versions[0]) || !ReadVersion(files, __argv[2], versions[1])) return 2;
    const std::string dir = files.currentDirectory() + "\\";

    HANDLE begun = OpenEventA(EVENT_MODIFY_STATE, FALSE, __argv[3]);
    if (!begun || !SetEvent(begun)) return 1;
    for (int n = 1;; n ^= 1)
        if (!quarvel::WriteSlotTable(files, dir, quarvel::kPathsFile, versions[n])) return 3;
}
