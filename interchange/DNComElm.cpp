// SPDX-License-Identifier: MIT
// DyNetML elements shared by many parents: the classes are views defined in the header.
#include "interchange/DNComElm.h"
