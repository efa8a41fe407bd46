// Number parsing with the rules scenarios, system.ini and the command line share.
#pragma once

#include <string_view>

namespace sorbeth {

// C atoi: leading white space, an optional sign, decimal digits up to the first other byte;
// 0 when there are none. Out-of-range numbers saturate at the limits of int instead of being
// undefined.
int Atoi(std::string_view text);

}  // namespace sorbeth
