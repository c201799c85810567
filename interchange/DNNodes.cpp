// SPDX-License-Identifier: MIT
// DyNetML nodes and node sets: the classes are views defined in the header.
#include "interchange/DNNodes.h"
