#pragma once
// The help file and the maker's web pages.

#include <string>

namespace quarvel {

class Desk;

// The same help twice: for the WinHelp viewer of Windows before Vista, and
// as HTML help for the Windows after it.
inline constexpr const char* kHelpFile = "quarvel.hlp";
inline constexpr const char* kHtmlHelpFile = "quarvel.chm";
// The system's HTML help viewer, in the Windows folder.
inline constexpr const char* kHtmlHelpViewer = "hh.exe";

// "http://", the maker's host, then the page's path ("" for the home page).
std::string MakerPage(const char* path);
inline constexpr const char* kProductHelpPath = "/quarvel/";
inline constexpr const char* kMallPath = "/mall/";

// "Quarvel &Help" and "Help".
void OpenHelp(Desk& desk);

}  // namespace quarvel
