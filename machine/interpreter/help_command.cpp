/*
 * Answers HELP from two fixed tables, one for the commands built in and one for the programs of
 * the system drive. With no name, both tables are turned into one list of lines, which is shown a
 * screen at a time; with a name, the topic is looked up in the joined tables and its usage lines
 * are written as they stand. The tables are plain text, tied by no code to the handlers or
 * programs they describe, so a changed switch has to be changed here too.
 */
#include "machine/interpreter/help_command.h"

#include <string_view>

#include "machine/ascii.h"
#include "machine/dos/process.h"
#include "machine/interpreter/internal_commands.h"
#include "machine/interpreter/output.h"
#include "machine/interpreter/pager.h"
#include "machine/interpreter/session.h"

namespace quorvex::interpreter {

namespace {
// The longest name listed first is TRUENAME with 8 characters, which leaves two blanks before its
// summary. A name of 10 or more would run into the summary, as padded does not cut.
constexpr std::size_t NameWidth = 10;

// Nothing sorts the topics, so a new one has to be put in its place by name. The first name is the
// one listed, and a second is shown as "also". A summary has no full stop of its own, because
// runHelp adds one. A command added to internalCommands needs its entry here as well, or HELP does
// not know it.
const std::vector<HelpTopic> Commands = {
    {{"CALL"},
     "Runs a batch file from another and comes back",
     {"CALL [drive:][path]file[.BAT] [parameters]"}},
    {{"CD", "CHDIR"},
     "Shows or changes the current directory",
     {"CD [drive:][path]", "CD ..      the directory above", "CD         shows where you are"}},
    {{"CLS"}, "Clears the screen", {"CLS"}},
    {{"COPY"},
     "Copies files",
     {"COPY source [destination] [/Y | /-Y]", "COPY [/A | /B] source1+source2[+...] [destination]",
      "COPY CON destination   the lines typed, until F6 (or Ctrl+Z) and Enter",
      "  source       a file or a pattern such as *.TXT",
      "  destination  a directory, a drive or a new name; none: the current directory",
      "  /Y           replaces files there without asking",
      "  /-Y          asks before replacing one: Yes, No or All",
      "  /A           joined text ends at a Ctrl+Z (the default)   /B  whole files"}},
    {{"DATE"}, "Shows the date (the host's clock, which is not changed)", {"DATE [mm-dd-yy]"}},
    {{"DEL", "ERASE"},
     "Deletes files",
     {"DEL [drive:][path]name-or-pattern [/P]", "  a directory's name deletes the files in it",
      "  /P  asks about each file first"}},
    {{"DIR"},
     "Lists the files and directories of a directory",
     {"DIR [drive:][path][pattern] [/W] [/B] [/S] [/P] [/L] [/A[:attrib]] [/O[:order]]",
      "  /W  names five to a row          /B  names alone (with their paths under /S)",
      "  /S  the subdirectories too       /P  a pause after each screen",
      "  /L  names in small letters",
      "  /A  only entries with the attributes: D directory, H hidden, S system,",
      "      R read-only, A archive; - before a letter: without it; /A alone: all",
      "  /O  sorted: N name, E extension, S size, D date, G directories first;",
      "      - before a letter reverses it; /O alone is /O:GN"}},
    {{"ECHO"},
     "Shows a message, or turns the echo of commands on or off",
     {"ECHO [ON | OFF]", "ECHO message", "ECHO.      an empty line"}},
    {{"EXIT"}, "Leaves the interpreter", {"EXIT"}},
    {{"FOR"},
     "Runs a command for each of a set of names",
     {"FOR %variable IN (set) DO command", "  set       names and patterns such as *.TXT",
      "  in a batch file the variable is written %%variable"}},
    {{"GOTO"}, "Goes on at a label of the batch file", {"GOTO label", "  :label  marks a line"}},
    {{"HELP"}, "Lists the commands, or tells the form and switches of one", {"HELP [command]"}},
    {{"IF"},
     "Runs a command only when a condition holds (in batch files)",
     {"IF [NOT] ERRORLEVEL number command", "IF [NOT] EXIST name command",
      "IF [NOT] text1==text2 command",
      "  ERRORLEVEL n holds when the last program's exit code is n or more"}},
    {{"MD", "MKDIR"}, "Makes a directory", {"MD [drive:]path"}},
    {{"PATH"},
     "Shows or sets where programs are looked for",
     {"PATH [drive:]path[;...]", "PATH ;     no search path", "PATH       shows it"}},
    {{"PAUSE"}, "Waits for a key (in batch files)", {"PAUSE"}},
    {{"PROMPT"},
     "Sets the prompt",
     {"PROMPT [text]",
      "  $P drive and directory, $N drive, $G >, $L <, $B |, $Q =, $$ $, $_ new line"}},
    {{"RD", "RMDIR"}, "Removes an empty directory", {"RD [drive:]path"}},
    {{"REM"}, "A remark in a batch file: nothing is done", {"REM [text]"}},
    {{"REN", "RENAME"},
     "Renames files",
     {"REN [drive:][path]name new-name", "  a pattern renames each file it matches"}},
    {{"SET"},
     "Shows, sets or removes environment variables",
     {"SET          shows them all", "SET NAME=value", "SET NAME=    removes it"}},
    {{"SHIFT"}, "Moves a batch file's parameters down one: %2 becomes %1", {"SHIFT"}},
    {{"TIME"},
     "Shows the time (the host's clock, which is not changed)",
     {"TIME [hh:mm[:ss[.xx]][a|p]]"}},
    {{"TRUENAME"}, "Shows the full path a name stands for", {"TRUENAME [drive:][path][name]"}},
    {{"TYPE"},
     "Shows the text of files",
     {"TYPE [drive:][path]name-or-pattern ...", "  several files each after its name"}},
    {{"VER"}, "Shows the version", {"VER"}},
    {{"VOL"}, "Shows a disk's label and serial number", {"VOL [drive:]"}},
};

// Kept apart from Commands so that the list can give the programs a heading of their own. HELP
// does not look whether a program is on the drive: its topic is shown either way.
const std::vector<HelpTopic> Programs = {
    {{"ATTRIB"},
     "Shows or changes the attributes of files",
     {"ATTRIB [+R | -R] [+A | -A] [+S | -S] [+H | -H] [name-or-pattern] [/S]",
      "  + sets, - clears: R read-only, A archive, S system, H hidden",
      "  /S  the matching files in the subdirectories too"}},
    {{"CHKDSK"}, "Reports a disk's space and files", {"CHKDSK [drive:]"}},
    {{"CHOICE"},
     "Asks for one of a few keys; ERRORLEVEL is the place of the key chosen",
     {"CHOICE [/C[:]keys] [/N] [/S] [/T[:]key,seconds] [text]",
      "  /C  the keys (YN when none)        /N  no [Y,N]? after the text",
      "  /S  upper and lower case differ    /T  the key taken after the seconds"}},
    {{"DELTREE"},
     "Deletes a directory with all it holds",
     {"DELTREE [/Y] [drive:]path", "  /Y  deletes without asking first"}},
    {{"EDIT"},
     "Edits a text file",
     {"EDIT [name]", "  F2 or Ctrl+S saves; Esc leaves, asking first when there are changes"}},
    {{"FC"},
     "Compares two files and shows where they differ",
     {"FC [/A] [/C] [/N] [/W] [/nnnn] [/LBn] name1 name2", "FC /B name1 name2",
      "  /A  a difference's first and last lines   /C  upper and lower case alike",
      "  /N  line numbers   /W  blanks and tabs as one   /nnnn  equal lines to resync",
      "  /B  byte by byte (the default for .EXE, .COM, .SYS, .OBJ, .LIB, .BIN)"}},
    {{"FIND"},
     "Shows the lines of files or of its input that hold a text",
     {"FIND [/V] [/C] [/N] [/I] \"text\" [[drive:][path]name ...]",
      "  /V  the lines without the text     /C  only how many lines",
      "  /N  each line's number too         /I  upper and lower case alike",
      "  ERRORLEVEL 0: a line found, 1: none, 2: an error"}},
    {{"FORMAT"},
     "Formats a diskette",
     {"FORMAT drive: [/F:size | /T:tracks /N:sectors | /1 /4 /8] [/V:label] [/U]",
      "  /F:size  160K, 180K, 320K, 360K, 720K, 1.2M, 1.44M or 2.88M;",
      "           without it a diskette keeps its size (1.44M when new)",
      "  /T /N    tracks and sectors per track; /1 one side; /4 360K; /8 320K",
      "  /V:label the volume label (/S is refused: no system files to put)"}},
    {{"LABEL"},
     "Shows, sets or removes a disk's volume label",
     {"LABEL [drive:][label]",
      "  with no label: shows the label and asks for a new one; ENTER alone",
      "  then asks whether to remove the label the disk has"}},
    {{"LIST"},
     "Shows files a screen at a time",
     {"LIST name-or-pattern", "  arrows, PgUp, PgDn, Home, End; F or / finds, A or F3 finds again;",
      "  N and P the next and previous file; Esc or Q leaves"}},
    {{"MORE"},
     "Shows text a screen at a time",
     {"MORE [drive:][path]name ...", "MORE < [drive:][path]name", "command | MORE",
      "  any key shows the next screen"}},
    {{"MOVE"},
     "Moves files, or renames a directory",
     {"MOVE [/Y | /-Y] [drive:][path]name[,name...] destination",
      "  a file's source goes only once its copy is whole",
      "  /Y  replaces files there without asking   /-Y  asks first"}},
    {{"PKUNZIP"},
     "Unpacks, tests or lists zip archives",
     {"PKUNZIP [-d] [-t] [-v[b]] [-o] archive[.ZIP] [target-directory]",
      "  -d  makes the directories stored     -o  replaces files without asking",
      "  -t  tests the archive                -v  lists it (-vb briefly)"}},
    {{"PKZIP"},
     "Packs files into a zip archive",
     {"PKZIP [-r] [-p] [-w] archive[.ZIP] [names...]",
      "  -r  the subdirectories too           -p  stores the paths",
      "  -w  the hidden files too             names: *.* when none is given"}},
    {{"SORT"},
     "Sorts the lines of its input",
     {"SORT [/R] [/+n] [[drive:][path]name]", "command | SORT [/R] [/+n]",
      "  /R  in reverse order               /+n  compared from column n"}},
    {{"TREE"},
     "Draws the directories below one",
     {"TREE [drive:][path] [/F] [/A]",
      "  /F  each directory's files too     /A  plain characters"}},
    {{"XCOPY"},
     "Copies files and directories",
     {"XCOPY source [destination] [/A | /M] [/D:date] [/P] [/S [/E]] [/V] [/W]", "      [/Y | /-Y]",
      "  /A  files to be backed up    /M  the same, their archive bit then cleared",
      "  /D  files changed on or after the date (mm-dd-yy)   /P  asks about each file",
      "  /S  the directories below too    /E  empty ones too    /W  a key first",
      "  /Y  replaces files there without asking   /-Y  asks first"}},
};

std::string padded(std::string text, std::size_t width) {
    // The test also keeps the unsigned subtraction from wrapping round to a huge count when the
    // text is longer than the width.
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// Adds to the lines already there, so runHelp can call it once for each table. CD gives "CD",
// eight blanks, its summary and " (also CHDIR)". Each topic needs at least one name, since front()
// of an empty vector is undefined; a third name would be found by findHelpTopic but not listed.
void listTopics(std::vector<std::string>& lines, const std::vector<HelpTopic>& topics) {
    for (const HelpTopic& topic : topics) {
        std::string line = padded(topic.names.front(), NameWidth) + topic.summary;
        if (topic.names.size() > 1) line += " (also " + topic.names[1] + ")";
        lines.push_back(line);
    }
}

// The list is longer than a screen: on the screen it pauses after each screenful, so that its
// first lines are read before they scroll away.
void sayPaged(Session& session, const std::vector<std::string>& lines) {
    // With the output sent elsewhere than the screen nobody has to read along, and a wait for a
    // key would only hold up the command.
    bool pausing = session.output->destination() == Destination::Screen;
    // One counter serves the whole list, so the heading, the blank line and both tables count
    // towards the same pages.
    PageCounter pages(session.process.video().rows(), session.process.video().columns());
    for (const std::string& line : lines) {
        // The pause comes before a line that needs a new page, not after a full one, so no key is
        // asked for once the last line is out.
        if (pausing && pages.pauseBefore(line.size())) pauseForKey(session);
        say(session, line);
    }
}
}  // namespace

// The joined list is built at the first call and then lives as long as the program, so references
// and pointers into it stay good. It copies Commands and Programs, which are themselves filled at
// program start: a call from another file's static initialiser could come before them and keep an
// empty list for good.
const std::vector<HelpTopic>& helpTopics() {
    static const std::vector<HelpTopic> topics = [] {
        std::vector<HelpTopic> all = Commands;
        all.insert(all.end(), Programs.begin(), Programs.end());
        return all;
    }();
    return topics;
}

// Only a whole name matches: "CHDIR" finds the topic of CD, "CHD" finds nothing. The commands are
// searched before the programs, so a name in both tables would give the command's topic. The
// pointer goes into the list of helpTopics and is not the caller's to free.
const HelpTopic* findHelpTopic(std::string_view name) {
    for (const HelpTopic& topic : helpTopics())
        for (const std::string& known : topic.names)
            if (equalsIgnoringCase(known, name)) return &topic;
    return nullptr;
}

void runHelp(Session& session, std::string_view arguments) {
    // All the rest of the line is taken as one name, so "HELP DIR /W" looks for "DIR /W" and finds
    // no topic.
    std::string name = trimmed(arguments);
    if (name.empty()) {
        // The list is 47 lines: this heading, 27 commands, a blank line, a second heading and 17
        // programs. That is more than a 25-row screen holds, so it is gathered whole and given to
        // sayPaged.
        std::vector<std::string> lines = {
            "The interpreter's commands (HELP name tells the form and switches of one):"};
        listTopics(lines, Commands);
        lines.insert(lines.end(), {"", "Programs of the system drive:"});
        listTopics(lines, Programs);
        sayPaged(session, lines);
        return;
    }
    const HelpTopic* topic = findHelpTopic(name);
    if (!topic) {
        complain(session, "No help for " + upperCase(name));
        // Lets a batch file see with IF ERRORLEVEL that there was no such topic. The other two
        // ways through leave the level as it was.
        session.errorLevel = NotRun;
        return;
    }
    // The topic's first name is shown, not the one typed: HELP ERASE begins with "DEL: Deletes
    // files."
    say(session, topic->names.front() + ": " + topic->summary + ".");
    say(session, "");
    // Written without paging: the longest topics, COPY and DIR, have eight usage lines, ten with
    // the two above. A topic longer than the screen would scroll its start away.
    for (const std::string& line : topic->usage) say(session, line);
}

}  // namespace quorvex::interpreter
