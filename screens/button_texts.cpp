#include "screens/button_texts.h"

namespace quorvex {

namespace {
constexpr std::array<ButtonText, ButtonCount> Texts = {{
    {"[-COPY-]", "copy the tagged files to a directory you pick; asks to overwrite"},
    {"[-MOVE-]", "copy the tagged files to a directory you pick, then delete them"},
    {"[DELETE]", "delete the tagged files; asks Y/N first"},
    {"[ATTRIB]", "show each tagged file's attributes; asks: read-only or not"},
    {"[UN/ZIP]", "zip the tagged files, or unzip, list or test the tagged archives"},
    {"[RENAME]", "rename the one tagged file; asks its new name"},
    {"[-SCAN-]", "show the bytes of the tagged files; C goes on, A skips, E ends"},
    {"[-RUN--]", "run the tagged .EXE, .COM or .BAT file; asks for its parameters"},
    {"[-LIST-]", "view the tagged files with LIST"},
    {"[-EDIT-]", "edit the tagged files with EDIT"},
    {"[DELDIR]", "remove a directory with all it holds; asks its name, then Y/N"},
    {"[NEWDIR]", "make a directory here; asks its name"},
    {"[TAGALL]", "tag every file here; a click on the panel drops the tags again"},
    {"[SHELL-]", "the command interpreter's prompt; EXIT comes back"},
    {"[SEARCH]", "find files on this drive; asks a name or a pattern such as *.TXT"},
    {"[FORMAT]", "format a diskette; asks the drive and its size"},
    {"[CHKDSK]", "check this disk"},
    {"[FILES+]", "list the long file names; asks whether to save the list in a file"},
    {"[RESET-]", "list this directory again"},
    {"[DRIVES]", "back to the drive screen"},
}};
}  // namespace

const std::array<ButtonText, ButtonCount>& buttonTexts() {
    return Texts;
}

const ButtonText& buttonText(int number) {
    return Texts[static_cast<std::size_t>(number - 1)];
}

}  // namespace quorvex
