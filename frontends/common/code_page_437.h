#pragma once
// The code page's shapes for the front ends: the machine's own table.
#include "machine/pc/code_page_437.h"

namespace quorvex::frontends {

using pc::codePage437Of;
using pc::unicodeOfCodePage437;

}  // namespace quorvex::frontends
