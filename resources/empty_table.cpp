// An empty resource table, for the bootstrap tool that compiles the book before any resource exists.
#include "platform/services/resources.h"

extern const ResourceEntry kBuiltinResources[] = {{0, 0, 0, nullptr}};
extern const uint32_t kBuiltinResourceCount = 0;
