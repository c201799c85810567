// SPDX-License-Identifier: MIT
// The pile-sort extension of DyNetML: the classes are views defined in the header.
#include "interchange/DNKorvanta.h"
