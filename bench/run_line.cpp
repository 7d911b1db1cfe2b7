// quorvex_run_line ROOT DIRECTORY LINE [KEY...]: one interpreter line on a fresh machine over
// ROOT as C:, in DIRECTORY of C: unless it is empty, on a front end that shows nothing and
// hands over the keys given (see namedKey). The benchmarks time it as a whole process, as
// they time the host's tools. A wait for a key not given ends it with status 3.
#include <cstdio>
#include <deque>
#include <string>

#include "support.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ROOT DIRECTORY LINE [KEY...]\n", argv[0]);
        return 2;
    }
    std::deque<std::string> keys;
    for (int index = 4; index < argc; ++index)
        keys.push_back(quorvex::bench::namedKey(argv[index]));
    quorvex::bench::ScriptedKeys frontend(std::move(keys));
    try {
        quorvex::bench::runLine(frontend, argv[1], argv[3], argv[2]);
    } catch (const quorvex::bench::NoInputLeft& error) {
        std::fprintf(stderr, "%s: %s\n", argv[3], error.what());
        return 3;
    }
    return 0;
}
