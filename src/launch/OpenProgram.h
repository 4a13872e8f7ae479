#pragma once
// The "Open Program:" box along the foot of the desk, its "Browse", and the
// opening of a document by the program Windows associates with it.

#include <string>

namespace quarvel {

class CodePages;
class Files;
class Shell;

class Desk;
namespace ui {
class Form;
}

// The box's capitals, key by key, in the system's own case rules. It keeps
// whether the next byte finishes a two-byte character, which is never
// raised: in a double-byte code page either half raised alone is another
// character.
class OpenProgramCase {
public:
    // Raises the key where it is a whole character; true when it was one.
    bool raise(CodePages& codePages, char& key);

private:
    bool trailNext_ = false;
};

// A key typed into the box: raised to its capital; Enter starts the box's
// command line as typed.
void OpenProgramKeyPress(Desk& desk, char& key);

// "Browse": the chosen program, after its clip and a pause.
void OpenProgramBrowse(Desk& desk);

// "Open" on a document, from the folder it lies in: nothing is reported,
// a missing document or one no program takes included.
void OpenDocument(Files& files, Shell& shell, const ui::Form& frm, const std::string& filename);

// The working directory OpenDocument gives the shell: the document's folder
// with its backslash, empty for a bare name; the whole name when the system
// finds no such file (`found` is the name the system's search returned).
std::string DocumentDirectory(const std::string& filename, const std::string& found);

}  // namespace quarvel
