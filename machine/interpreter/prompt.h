#pragma once
// The prompt: PROMPT's codes ($P path, $G >, $L <, $B |, $Q =, $N drive, $$ $, $_ line end),
// "$P$G" when PROMPT is not set.
#include <string>
#include <string_view>

namespace quorvex::interpreter {

std::string expandPrompt(std::string_view codes, std::string_view currentPath);

}  // namespace quorvex::interpreter
