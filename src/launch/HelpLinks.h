#pragma once
// The help file and the maker's web pages.

#include <string>

namespace quarvel {

class Desk;

inline constexpr const char* kHelpFile = "quarvel.hlp";

// "http://", the maker's host, then the page's path ("" for the home page).
std::string MakerPage(const char* path);
inline constexpr const char* kProductHelpPath = "/quarvel/";
inline constexpr const char* kMallPath = "/mall/";

// "Quarvel &Help" and "Help".
void OpenHelp(Desk& desk);

}  // namespace quarvel
