// The program's settings in the registry store: the typed readers and writers of the program's key
// "Software\Kelvarin\Orvendal" and the maker's key "software\Kelvarin".
#pragma once

#include <cstdint>
