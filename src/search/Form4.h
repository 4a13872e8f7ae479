#pragma once
// "Application Search": lists the executables of every drive from C to M,
// matches them with the Application Library and fills the slot tables.

#include <optional>
#include <string>

#include "search/Matcher.h"
#include "store/Library.h"
#include "ui/Ui.h"

namespace quarvel {
class Files;
}

namespace quarvel {

class Desk;

inline constexpr const char* kListFile = "0_hd.txt";
inline constexpr const char* kBatchFile = "0_hd.bat";

class Form4 : public ui::Form {
public:
    explicit Form4(Desk& desk);

    ui::Label Label1, Label2, Label3, Label4, Label5;
    ui::CommandButton Command1;
    ui::PictureBox Picture1;

    void Load() override;
    void BeginSearchClick();

    // Draws the bar for `percent` into `pb`, with the percentage centred.
    static void updateprogress(ui::PictureBox& pb, double percent);

private:
    // What listing every drive found left: the folder the list went to, and
    // its bytes; or why a drive could not be listed.
    struct Listing {
        std::string workDir;
        std::string bytes;
        std::optional<std::string> failure;
    };
    // "Begin Search", step by step: the library to match, the drives found,
    // every drive listed (or the search stopped, with nothing changed), the
    // settings reset, the listing matched, the working files removed, and
    // the slot tables stored before the end.
    std::optional<Library> LibraryToMatch();
    bool ReplacingSlotsAgreed();
    std::string ShowDrivesFound();
    std::string ListingFolder();
    Listing ListDrives(const std::string& drives, std::string workDir);
    void StopSearch(const Listing& listing);
    void ResetSettings();
    SearchSlots MatchListing(const Library& library, const std::string& listingBytes);
    void CleanUp(const std::string& drives, const std::string& workDir);
    void StoreAndEnd(SearchSlots& slots);
    // The window's own texts again, ready for another search.
    void Restore();

    Desk& desk_;
    bool searching_ = false;
};

// "App Search" and "&Application Search": the pointer and the slot tables
// made ready, then the search window.
void OpenSearch(Desk& desk);

// Makes a missing slot table, 82 empty lines; a table that is there is kept.
// One that cannot be made is said once.
void EnsureSlotTables(Desk& desk, const std::string& installDir);

// The progress bar's label: the whole percentage, no digits for 0, then "%".
std::string ProgressLabel(double percent);

// The two lines of the batch file that lists one drive into `listFile`.
std::string ListingBatch(char drive, const std::string& listFile);

// What the user is asked before a search replaces the slots that hold a
// program; nullopt for `filled` when the paths table could not be read.
std::string ReplaceSlotsQuestion(std::optional<int> filled, const std::string& pathsFile);

// What the user is told of a drive whose listing did not run to its end.
std::string ListingFailedMessage(char drive, const std::string& why);

// Removes the batch and the list that a search cut off by the desk's end
// left behind, where a search of this desk writes them: the root of the
// install drive and the install directory.
void RemoveUnfinishedSearch(Files& files, const std::string& installDir);

}  // namespace quarvel
