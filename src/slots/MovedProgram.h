#pragma once
// A slot whose program is gone: where an update may have moved it.

#include <optional>
#include <string>
#include <vector>

namespace quarvel {

struct Platform;

class Library;

// How long the look may take, window messages handled meanwhile.
inline constexpr double kMovedProgramLookSeconds = 2;
// How many folder levels below the folder above the missing one are looked in.
inline constexpr int kMovedProgramDepth = 3;

// "NAME was not found at OLD. Use NEW instead?"
std::string FoundElsewhereQuestion(const std::string& name, const std::string& oldPath, const std::string& newPath);

// Where the program `oldPath` named may be now, in the order looked: first
// the same file name under the folder above the missing one (a version
// folder that changed); only when that finds nothing, the paths that end
// like a library record that ends the old path, under the program folders
// of the old path's drive. The look takes at most `boundSeconds`.
std::vector<std::string> MovedProgramCandidates(const Platform& platform, const std::string& oldPath,
                                                const Library* library, double boundSeconds);

// The one place the program can be, or nothing when no place or more than
// one was found.
std::optional<std::string> FindMovedProgram(const Platform& platform, const std::string& installDir,
                                            const std::string& oldPath);

// Where the program a slot's shortcut led to (`oldTarget`, now gone) may be:
// first where the shell resolves the shortcut to, then, when that gives
// nothing, the look above for the old target. Only a program file (or a
// console) that is there counts, by the rules of a shortcut dropped onto a
// slot.
std::optional<std::string> FindMovedShortcutTarget(const Platform& platform, const std::string& installDir,
                                                   const std::string& shortcut, const std::string& oldTarget);

}  // namespace quarvel
