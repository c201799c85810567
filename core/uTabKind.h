// SPDX-License-Identifier: MIT
// The fixed kinds of the display windows' tabs, shared by both programs.
#pragma once

/// \brief Fixed kinds of the tabs: they decide how a tab is edited, saved, printed and exported. Both
/// programs draw on one set so that the display windows' common base can keep its page table by kind; the
/// pile-sort window has Source, the attribute tabs and the result and map tabs, the free-list window Source,
/// the attribute tabs and the two frequency reports. The values are fixed and shared by both programs, so
/// that a kind means the same tab wherever its number is stored or compared.
enum class TTabKind : int
{
    Source = 0,
    ItemAttr = 1,
    RespAttr = 2,
    ItemFreq = 3,
    RespFreq = 4,
    ItemAggProx = 5,
    ItemIndProx = 6,
    ItemCoord = 7,
    RespAgr = 8,
    RespCoord = 9,
    ItemUltr = 10,
    RespUltr = 11,
    RespComp = 12,
    ItemMDS = 13,
    RespMDS = 14
};
