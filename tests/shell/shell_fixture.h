#pragma once
// A whole shell over the real machine on the script front end, C: a temporary tree.
#include <string>
#include <string_view>

#include "core/shell.h"
#include "frontends/script/script_frontend.h"
#include "machine/dos/drive_config.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support/temp_tree.h"

namespace quorvex::testing {

struct ShellFixture {
    explicit ShellFixture(double startSecondsSinceMidnight = 9 * 3600.0)
        : script(startSecondsSinceMidnight),
          machine(script, dos::defaultDriveConfig(tree.root()), standInPrograms()),
          shell(machine) {
        shell.screen.selectScreen(Configuration::Grid80x60);
    }

    // Writes text into the cells directly, as another program would have drawn it.
    void put(int row, int column, std::string_view text) {
        for (char character : text)
            machine.video().setCell(row, column++,
                                    pc::Cell{static_cast<std::uint8_t>(character), 7});
    }

    TempTree tree;
    ScriptFrontend script;
    Machine machine;
    Shell shell;
};

}  // namespace quorvex::testing
