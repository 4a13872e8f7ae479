#pragma once
// What a shortcut file keeps that the shell, loading it, expands away.

#include <optional>
#include <string>

namespace quarvel {

// The target a shortcut keeps with variables in it ("%ProgramFiles%\App\app.exe"),
// read from the file's own bytes as the shell link format lays them out: the
// Unicode path of its environment block, in UTF-8. Nothing when the file
// keeps none, or is no shortcut. The shell expands that path with the
// variables of whoever loads it, and a 32-bit program on 64-bit Windows has
// the 32-bit world's.
std::optional<std::string> StoredVariableTarget(const std::string& bytes);

}  // namespace quarvel
