// The layer's controls (being built).
#include "platform/window/controls.h"

int RegisterControlClasses() {
    return -1;
}
